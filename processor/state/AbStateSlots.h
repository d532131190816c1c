#pragma once

#include "processor/state/StateSlot.h"
#include "processor/state/TrackedValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <unordered_map>
#include <vector>

class PresetManager;

// The A/B compare state: two complete settings of the parameters, slot A (index 0) and slot B
// (index 1), of which exactly one is live in the parameter tree. Each slot remembers the preset
// it came from, a baseline of that preset's values and which tracked parameters now differ from
// it (the dirty mask), which this unit keeps up to date as a listener of the nineteen tracked
// parameters. It also switches, copies, resets, exports and imports slots, and reads and writes
// the slots' part of the host state chunk.
//
// The global bypass belongs to no slot: no operation here changes it.
//
// Threads. Switches, the slot operations and setActivePresetId run on the message thread; the
// chunk is written and restored on whichever thread the host uses; seedInactiveSlot on the
// thread that prepares the processor; the listener on whichever thread changes a parameter,
// the host's audio or automation thread included, where it takes no lock and allocates nothing.
//
// The slot operations (switch, copy, paste, reset, a preset load into the live slot) and the
// chunk's save and restore run one at a time, whatever thread each comes from: each holds the
// operation lock (see ScopedOperation), so a save sees the slots before an operation or after
// it, never half-way. It is a recursive mutex that callers may wait on, so neither the audio
// thread nor the listener ever takes it. Lock order: it comes first, before the parameter
// tree's own lock (copyState, replaceState, which also call the parameter listeners) and the
// spin locks below; nothing takes it while holding one of those, and nothing that holds it
// waits for the message thread.
//
// Two spin locks, never held together, never held while the parameter tree is copied or
// replaced: the blob lock guards the two slot blobs; the metadata lock guards the preset ids,
// and every writer of the live-slot flag or of a preset id holds it across all the fields it
// writes with them, so that getLiveSlotInfo reads the live slot's index, id and mask as one.
// Masks, baselines, valid flags and the live flag are atomic, for the listener.
class AbStateSlots : private juce::AudioProcessorValueTreeState::Listener
{
public:
    // What the slots report, for the processor to pass on to the editor and the host. The first
    // two are called on whichever thread made the change, the audio thread included: they must
    // neither block nor allocate. `edited` is called by the message-thread operations (switch,
    // slot import and metadata, a new preset for the live slot) when they change what the host
    // state holds; never by a host state restore.
    struct Callbacks
    {
        std::function<void()> metadataChanged; // a baseline was taken, a mask recomputed or set, a slot turned clean or dirty
        std::function<void()> contentChanged;  // the parameter tree or an inactive slot's settings were replaced
        std::function<void()> edited;          // the slots' part of the host state was changed by an edit
    };

    // The live slot as one consistent reading.
    struct LiveSlotInfo
    {
        int index = 0; // 0 for slot A, 1 for slot B
        juce::String presetId;
        int dirtyMask = 0;
    };

    // Both slots start on the default preset with a baseline of the tree's current values.
    // `presetStore` may be null; it must outlive this object.
    AbStateSlots (juce::AudioProcessorValueTreeState& parameterTree, const PresetManager* presetStore, Callbacks callbacks);
    ~AbStateSlots() override;

    // Holds the operation lock for its lifetime. Every operation below that changes a slot or
    // the parameter tree takes it itself; a caller that makes one operation of several calls
    // (the editor's paste and preset load, the host chunk with the bypass) holds one of these
    // across them. Never from the audio thread or a parameter listener; never while running a
    // message loop.
    class ScopedOperation
    {
    public:
        explicit ScopedOperation (AbStateSlots& slotsToLock) : lock (slotsToLock.operationLock) {}

    private:
        const juce::CriticalSection::ScopedLockType lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedOperation)
    };

    //==============================================================================
    // The live slot and switching
    bool isStateA() const noexcept { return slotALive.load(); }
    LiveSlotInfo getLiveSlotInfo() const;

    void switchToStateA();
    void switchToStateB();

    // Fills the inactive slot's blob with the live settings, once in the processor's life, unless
    // a host state restored before the first prepare has filled it already.
    void seedInactiveSlot();
    bool isInactiveSlotSeeded() const noexcept { return inactiveSlotSeeded.load(); }

    //==============================================================================
    // Capture and apply
    // Writes the live tree in slot form into dest; false (and dest empty) when it gives no XML.
    bool captureLiveState (juce::MemoryBlock& dest);

    // Applies a blob to the parameter tree, keeping the current bypass. False, and the tree
    // untouched, for an empty or unparsable blob or a tree of another type.
    bool applySlotBlob (const juce::MemoryBlock& blob);

    // Brings a blob that parses into slot form (migrated, stripped); leaves any other alone.
    static void normaliseStateBlob (juce::MemoryBlock& blob);

    // True when the blob holds a tree of the parameter tree's type.
    bool isValidStateBlob (const juce::MemoryBlock& blob) const;

    //==============================================================================
    // Dirty tracking. captureBaseline, ensureBaseline and recomputeDirtyMask compare the live
    // parameters with the given slot and ignore indices outside 0..1.
    void captureBaseline (int slot);
    void ensureBaseline (int slot);
    void recomputeDirtyMask (int slot);

    // After a preset load: the live slot names `id` (the default preset when empty) and its
    // baseline is the loaded values, so it is clean.
    void setActivePresetId (const juce::String& id);

    // Mute windows in which the listener ignores every change; the end only moves forward. A
    // window is read as the time elapsed since it opened, so it mutes for its whole length across
    // the millisecond counter's wrap (every 2^32 ms, 49.7 days of uptime) as anywhere else.
    void suppressDirtyTracking (int ms);
    bool isDirtyTrackingSuppressed() const noexcept;
    void endDirtyTrackingSuppression() noexcept;
    // The millisecond counter value at which the open window ends; 0 when none was opened.
    juce::uint32 getDirtyTrackingSuppressedUntilMs() const noexcept;

    // The tracked parameter ids in the bit order of the masks and baselines.
    const juce::StringArray& getTrackedParameterIds() const noexcept { return trackedParameterIds; }
    int getTrackedParameterIndex (const juce::String& id) const; // -1 when not tracked

    //==============================================================================
    // Slot readers (any thread). A slot index outside 0..1 is clamped.
    juce::String getSlotPresetId (int slot) const;
    bool isSlotDirty (int slot) const noexcept { return getSlotDirtyMask (slot) != 0; }
    int getSlotDirtyMask (int slot) const noexcept;
    bool isSlotBaselineValid (int slot) const noexcept;
    void getSlotBaseline (int slot, std::vector<float>& out) const;

    // The blob the slot holds as stored; the live slot's may lag behind the parameters
    // (getSlotStateBlob exports it afresh).
    juce::MemoryBlock getStoredSlotBlob (int slot) const;

    // "Factory/Default" when that preset exists, else a preset named "Default", else the first
    // preset listed, else "Factory/Default".
    juce::String getDefaultPresetId() const;

    //==============================================================================
    // Whole-slot operations behind the editor's A/B state menu and state clipboard (message
    // thread). A slot index outside 0..1 is clamped.
    bool copySlot (int from, int to);
    bool resetSlotToDefault (int slot);
    bool getSlotStateBlob (int slot, juce::MemoryBlock& out);
    bool loadSlotState (int slot, const juce::MemoryBlock& blob);
    void setSlotMeta (int slot, const juce::String& id, bool dirty, bool valid, const std::vector<float>& values);

    //==============================================================================
    // Host state chunk
    // Sets "isStateA" on root and appends both slots and their metadata; the live slot's blob
    // is refreshed first, so the chunk holds the current parameters.
    void writeToChunk (juce::XmlElement& root);

    // Takes both slots and their metadata from a chunk and applies the live slot to the
    // parameter tree (keeping the current bypass). Damaged parts change only what they name.
    void restoreFromChunk (const juce::XmlElement& root);

private:
    // juce::AudioProcessorValueTreeState::Listener, on the nineteen tracked parameters
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    using Baseline = std::array<float, kNumTrackedParams>;

    void switchToSlot (int entering);
    void settleLiveSlot (int live);
    bool applyStateTree (juce::ValueTree incoming);
    void setLiveSlot (int slot);
    void setPresetId (int slot, const juce::String& id);
    juce::RangedAudioParameter* getTrackedParameter (int index) const noexcept;
    Baseline liveValuesAsBaseline (int slot) const;
    static void storeCleanBaseline (StateSlot& slot, const Baseline& values) noexcept;
    int computeDirtyMask (const Baseline& baseline) const;
    Baseline readBaseline (int slot) const noexcept;
    int liveSlotIndex() const noexcept { return slotALive.load() ? 0 : 1; }

    juce::AudioProcessorValueTreeState& parameters;
    const PresetManager* const presetStore;
    const Callbacks callbacks;

    StateSlot slots[2];
    std::atomic<bool> slotALive { true };
    std::atomic<bool> inactiveSlotSeeded { false };
    juce::CriticalSection operationLock; // one slot operation, chunk save or restore at a time
    juce::SpinLock blobLock;         // the two stateBlob fields
    mutable juce::SpinLock metaLock; // the two presetId fields; writers of slotALive hold it too

    juce::StringArray trackedParameterIds;
    std::unordered_map<juce::String, int> trackedParameterIndex;
    std::array<juce::RangedAudioParameter*, kNumTrackedParams> trackedParameters {};
    // The open mute window: the counter value at its start in the high 32 bits, its length in ms
    // in the low ones; 0 (a length of 0) when none is open. One atomic, so that a reader on any
    // thread sees a start and a length that belong together.
    std::atomic<juce::uint64> stateSuppressWindow { 0 };
    static_assert (std::atomic<juce::uint64>::is_always_lock_free, "the listener reads it on the audio thread");

    JUCE_DECLARE_NON_COPYABLE (AbStateSlots)
};
