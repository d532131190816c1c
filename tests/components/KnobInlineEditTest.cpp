#include <gtest/gtest.h>

#include "components/InteractiveSlider.h"
#include "components/VeltLookAndFeel.h"
#include "support/TestHelpers.h"
#include "support/TestWindow.h"

#include <memory>
#include <vector>

namespace
{
using veltrane::test::pumpMessagesUntil;
using InlineEditor = InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor;

// A knob in a real window, beside a second focusable component to move the focus to.
class KnobInlineEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<veltrane::test::TestWindow>();
        slider = std::make_unique<InteractiveSlider>();
        slider->setLookAndFeel (&lookAndFeel);
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider->setRange (-24.0, 24.0);
        slider->getProperties().set ("knob_type", "blue");
        slider->getProperties().set ("valueSuffix", " dB");
        // The slider's own double-click reset must never fire from the inline-edit double click.
        slider->setDoubleClickReturnValue (true, 0.0);
        slider->setValue (7.5, juce::dontSendNotification);
        slider->onValueChange = [this] { ++valueChanges; };
        window->addAndMakeVisible (*slider);
        slider->setBounds (20, 20, 128, 128);

        other.setWantsKeyboardFocus (true);
        window->addAndMakeVisible (other);
        other.setBounds (200, 20, 100, 30);
    }

    void TearDown() override
    {
        slider = nullptr;
        window = nullptr;
        // Let deferred deletions and callbacks run before the leak check at exit.
        pumpMessagesUntil ([] { return false; }, 50);
    }

    juce::Point<float> knobCentre() const { return slider->getBounds().getCentre().toFloat(); }

    InlineEditor* openEditor()
    {
        window->doubleClick (knobCentre());
        auto* label = slider->getInlineEditLabel();
        if (label == nullptr)
            return nullptr;
        return dynamic_cast<InlineEditor*> (label->getCurrentTextEditor());
    }

    static void type (InlineEditor& editor, const juce::String& text)
    {
        for (auto c : text)
            editor.keyPressed (juce::KeyPress (c, juce::ModifierKeys(), c));
    }

    bool waitUntilClosed()
    {
        return pumpMessagesUntil ([this] { return ! slider->isInlineEditActive() && slider->getNumChildComponents() == 0; });
    }

    VeltLookAndFeel lookAndFeel;
    std::unique_ptr<veltrane::test::TestWindow> window;
    std::unique_ptr<InteractiveSlider> slider;
    juce::Component other;
    int valueChanges = 0;
};
} // namespace

TEST_F (KnobInlineEdit, DoubleClickOpensAnEmptyFocusedFieldWithoutResettingTheValue)
{
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_TRUE (slider->isInlineEditActive());
    EXPECT_TRUE (editor->getText().isEmpty());
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (slider->getValue(), 7.5);
    EXPECT_EQ (valueChanges, 0);
    EXPECT_EQ (slider->getReadoutAlpha(), 0.0f);

    // The field lies across the knob's middle, one font line high.
    const auto* label = slider->getInlineEditLabel();
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, (128 - 20) / 2, 128, 20));

    // A second double click while the field is open changes nothing.
    slider->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                                juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, slider.get(),
                                                slider.get(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false));
    EXPECT_EQ (slider->getInlineEditLabel(), label);
    EXPECT_EQ (label->getCurrentTextEditor(), editor);
}

TEST_F (KnobInlineEdit, ReturnCommitsTheTypedValueOnce)
{
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);

    type (*editor, "1,15 dB");
    EXPECT_EQ (editor->getText(), "1,15 dB");

    // Two Returns before the message loop runs: the value is set once, and the editor outlives
    // its own key handler both times.
    const juce::Component::SafePointer<juce::TextEditor> safeEditor (editor);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_NE (safeEditor.getComponent(), nullptr);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    ASSERT_TRUE (waitUntilClosed());
    EXPECT_EQ (slider->getValue(), 1.15);
    EXPECT_EQ (valueChanges, 1);
    EXPECT_EQ (slider->getInlineEditLabel(), nullptr);
    EXPECT_EQ (slider->getReadoutAlpha(), 1.0f);

    // Nothing else arrives later (no restore from a lost focus, no second commit).
    pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (slider->getValue(), 1.15);
    EXPECT_EQ (valueChanges, 1);
}

TEST_F (KnobInlineEdit, ReturnWithTheSameOrAnUnreadableValueSendsNoChange)
{
    for (const auto* typed : { "7.5", "7,50 dB", "abc", "" })
    {
        SCOPED_TRACE (typed);
        auto* editor = openEditor();
        ASSERT_NE (editor, nullptr);
        type (*editor, typed);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (waitUntilClosed());
        EXPECT_EQ (slider->getValue(), 7.5);
        EXPECT_EQ (valueChanges, 0);
    }
}

// The field changes nothing before Return: Escape and a lost focus close it and send nothing,
// and a value set while it was open (automation, say) stays.
TEST_F (KnobInlineEdit, EscapeAndFocusLossLeaveTheValueAsItIs)
{
    enum class Ending { escape, focusElsewhere };

    for (auto ending : { Ending::escape, Ending::focusElsewhere })
        for (const bool changedMeanwhile : { true, false })
        {
            SCOPED_TRACE ((ending == Ending::escape ? "escape" : "focus elsewhere") + juce::String (changedMeanwhile ? ", changed meanwhile" : ""));
            slider->setValue (7.5, juce::dontSendNotification);
            valueChanges = 0;

            auto* editor = openEditor();
            ASSERT_NE (editor, nullptr);
            if (changedMeanwhile)
                slider->setValue (-3.0, juce::sendNotificationSync);
            type (*editor, "12");

            if (ending == Ending::escape)
                editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            else
                other.grabKeyboardFocus();

            ASSERT_TRUE (waitUntilClosed());
            EXPECT_EQ (slider->getValue(), changedMeanwhile ? -3.0 : 7.5);
            EXPECT_EQ (valueChanges, changedMeanwhile ? 1 : 0);
            EXPECT_EQ (slider->getReadoutAlpha(), 1.0f);
        }
}

// A click-to-focus window manager takes the window's focus for a moment around each click, the
// one into the open value field included: the field stays open, keeps the focus and takes the
// keys typed next. A focus that stays away closes it, as any lost focus does.
TEST_F (KnobInlineEdit, TheFieldOutlastsTheWindowManagersFocusChangeAroundAClickIntoIt)
{
    ASSERT_TRUE (window->waitForFocus());
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    type (*editor, "1");

    ASSERT_TRUE (window->loseWindowFocus());
    window->click (knobCentre());
    pumpMessagesUntil ([] { return false; }, 2 * InteractiveSlider::InlineEditLabel::windowFocusSettleMs);
    ASSERT_TRUE (slider->isInlineEditActive());
    ASSERT_EQ (slider->getInlineEditLabel()->getCurrentTextEditor(), editor);
    EXPECT_TRUE (editor->hasKeyboardFocus (false));

    window->peer().handleKeyPress (juce::KeyPress ('2', {}, '2'));
    window->peer().handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitUntilClosed());
    EXPECT_DOUBLE_EQ (slider->getValue(), 12.0);

    // The focus goes away and stays away: the field closes without a commit.
    ASSERT_TRUE (window->waitForFocus());
    editor = openEditor();
    ASSERT_NE (editor, nullptr);
    type (*editor, "3");
    ASSERT_TRUE (window->loseWindowFocus());
    EXPECT_TRUE (waitUntilClosed());
    EXPECT_DOUBLE_EQ (slider->getValue(), 12.0);
}

TEST_F (KnobInlineEdit, DeletingTheKnobWithAReturnPendingIsSafe)
{
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    type (*editor, "3");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    slider = nullptr;
    pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (valueChanges, 0);
}

// Shift makes a drag eight times finer, from the moment it is pressed: pressed or released
// part-way, the value goes on from where it is, never jumps. A drag with Ctrl held is JUCE's
// velocity drag, which goes by each move's length and knows no fineness: Shift changes nothing
// there, and once Ctrl is let go the drag goes on from where the value is, also when no key event
// tells the knob (a host window without the keyboard focus) and the next move's keys are the first
// sign of it.
TEST_F (KnobInlineEdit, ShiftDragIsEightTimesFinerFromWhereTheValueIs)
{
    struct Leg
    {
        float pixelsUp;
        bool shift;
        bool ctrl = false;
        bool keyEvent = true; // a change of keys reaches the window before the leg's moves
    };
    struct Case
    {
        const char* what;
        std::vector<Leg> legs;
    };
    // 500 pixels, or 4000 with Shift, for the 48 dB range; a Ctrl leg moves 3 pixels at a time.
    const Case cases[] = {
        { "a plain drag", { { 50.0f, false } } },
        { "a Shift drag", { { 50.0f, true } } },
        { "Shift pressed part-way", { { 30.0f, false }, { 20.0f, true } } },
        { "Shift released part-way", { { 30.0f, true }, { 20.0f, false } } },
        { "Shift pressed, then released", { { 20.0f, false }, { 20.0f, true }, { 20.0f, false } } },
        { "Shift pressed part-way through a Ctrl drag", { { 30.0f, false, true }, { 30.0f, true, true } } },
        { "Shift released part-way through a Ctrl drag", { { 30.0f, true, true }, { 30.0f, false, true } } },
        { "Ctrl let go after Shift was pressed in a Ctrl drag", { { 30.0f, false, true }, { 30.0f, true, true }, { 20.0f, true } } },
        { "Ctrl let go unheard, seen first in a move's keys", { { 30.0f, false, true }, { 30.0f, false, true }, { 20.0f, false, false, false } } },
    };

    const auto keysFor = [] (const Leg& leg)
    {
        return juce::ModifierKeys ((leg.shift ? juce::ModifierKeys::shiftModifier : 0) | (leg.ctrl ? juce::ModifierKeys::ctrlModifier : 0));
    };
    for (const auto& c : cases)
    {
        slider->setValue (0.0, juce::dontSendNotification);
        auto at = knobCentre();
        window->move (at);
        window->press (at, keysFor (c.legs.front()).withFlags (juce::ModifierKeys::leftButtonModifier));

        double expected = 0.0;
        double velocityStep = 0.0; // what one 3-pixel move of the velocity drag adds, once seen
        bool ctrlWasDown = c.legs.front().ctrl;
        for (const auto& leg : c.legs)
        {
            const auto held = keysFor (leg).withFlags (juce::ModifierKeys::leftButtonModifier);
            if (leg.keyEvent && held != juce::ModifierKeys::currentModifiers)
                window->changeModifierKeys (held);
            // JUCE hid the pointer for the velocity drag; told of the key, it shows it again where it
            // chooses, at the whole pixel nearest the point it measures from. Untold, it leaves it.
            const bool ctrlLetGo = ctrlWasDown && ! leg.ctrl;
            const bool pointerPlacedByJuce = ctrlLetGo && leg.keyEvent;
            if (pointerPlacedByJuce)
                at = window->getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
            ctrlWasDown = leg.ctrl;

            const auto before = slider->getValue();
            const auto step = leg.pixelsUp / 10.0f;
            for (int i = 0; i < 10; ++i)
            {
                const auto previous = slider->getValue();
                at = at.translated (0.0f, -step);
                window->press (at, held);
                if (leg.ctrl)
                {
                    if (velocityStep == 0.0)
                        velocityStep = slider->getValue() - previous;
                    EXPECT_NEAR (slider->getValue() - previous, velocityStep, 1.0e-9) << c.what << ": a leap at move " << i;
                }
                else if (i == 0)
                {
                    // The first move at the new fineness goes one step on from where it was.
                    const auto pixels = leg.shift ? 4000.0 : 500.0;
                    EXPECT_NEAR (slider->getValue(), before + 48.0 * step / pixels, pointerPlacedByJuce ? 48.0 * 1.5 / pixels : 0.01) << c.what;
                }
            }
            expected += leg.ctrl ? 10.0 * velocityStep : 48.0 * leg.pixelsUp / (leg.shift ? 4000.0 : 500.0);
            EXPECT_NEAR (slider->getValue(), expected, 0.02) << c.what;
        }
        if (c.legs.front().ctrl)
        {
            EXPECT_GT (velocityStep, 0.0) << c.what << ": the velocity drag did not go up";
        }
        window->release (at, keysFor (c.legs.back()));
        EXPECT_NEAR (slider->getValue(), expected, 0.02) << c.what;
    }
}

TEST_F (KnobInlineEdit, ReadoutStaysAfterReleaseThenFades)
{
    window->click (knobCentre());
    EXPECT_EQ (slider->getReadoutAlpha(), 1.0f);

    // Still fully visible well inside the 1.5 s wait.
    pumpMessagesUntil ([] { return false; }, 700);
    EXPECT_EQ (slider->getReadoutAlpha(), 1.0f);

    EXPECT_TRUE (pumpMessagesUntil ([this] { return slider->getReadoutAlpha() < 1.0f; }, 2000));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return slider->getReadoutAlpha() == 0.0f; }, 2000));
}

// A listener that closes the field itself while the typed value is set (an editor reacting to
// the change) finds nothing left to close; the value is still set, once.
TEST_F (KnobInlineEdit, ListenerThatDismissesTheFieldDuringTheCommitIsSafe)
{
    auto* editor = openEditor();
    ASSERT_NE (editor, nullptr);
    slider->onValueChange = [this]
    {
        ++valueChanges;
        slider->dismissInlineEditor();
    };

    type (*editor, "-3");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitUntilClosed());
    EXPECT_EQ (slider->getValue(), -3.0);
    EXPECT_EQ (valueChanges, 1);
}
