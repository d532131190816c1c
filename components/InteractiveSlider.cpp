#include "components/InteractiveSlider.h"

#include "components/EmbeddedFonts.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>

namespace
{
constexpr int readoutWaitMs = 1500;
constexpr int readoutTickMs = 33;
constexpr double readoutFadeMs = 500.0;

// The parts of a typed number, as ASCII text.
struct TypedNumber
{
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
};

bool scanTypedNumber (const juce::String& text, TypedNumber& number)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    bool seenDot = false, seenComma = false, inFraction = false;
    int index = 0;

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();

        if (c >= '0' && c <= '9')
        {
            (inFraction ? number.fractionDigits : number.integerDigits) += (char) c;
        }
        else if ((c == '+' || c == '-') && index == 0)
        {
            number.negative = (c == '-');
        }
        else if (c == '.' || c == ',')
        {
            auto& seen = (c == '.') ? seenDot : seenComma;
            if (seen)
                return false;
            seen = true;
            inFraction = true;
        }
        else
        {
            return false;
        }
    }

    // A thousands separator together with a decimal mark is ambiguous: reject it.
    if (seenDot && seenComma)
        return false;

    return ! number.integerDigits.empty() || ! number.fractionDigits.empty();
}

// Converts with std::from_chars, which always reads '.' as the decimal mark whatever the
// process locale (hosts set LC_NUMERIC, which strtod would follow).
bool convertTypedNumber (const TypedNumber& number, int maxDecimals, double& result)
{
    std::string ascii = number.integerDigits.empty() ? std::string ("0") : number.integerDigits;

    auto fraction = number.fractionDigits;
    if (maxDecimals >= 0 && (int) fraction.size() > maxDecimals)
        fraction.resize ((size_t) maxDecimals);

    if (! fraction.empty())
        ascii += "." + fraction;

    double value = 0.0;
    const auto* first = ascii.data();
    const auto* last = ascii.data() + ascii.size();
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::fixed);

    if (error != std::errc() || end != last || ! std::isfinite (value))
        return false;

    // "-0.004" cut to "-0.00" is zero, not minus zero.
    result = number.negative ? (value == 0.0 ? 0.0 : -value) : value;
    return true;
}

juce::String stripNegativeZero (const juce::String& text)
{
    return text == "-0.00" ? juce::String ("0.00") : text;
}
} // namespace

bool parseLocaleNumber (const juce::String& text, double& result)
{
    TypedNumber number;
    return scanTypedNumber (text, number) && convertTypedNumber (number, -1, result);
}

bool parseLocaleNumberCut (const juce::String& text, int maxDecimals, double& result)
{
    TypedNumber number;
    return scanTypedNumber (text, number) && convertTypedNumber (number, maxDecimals, result);
}

//==============================================================================
void InteractiveSlider::InlineEditLabel::InlineConfirmTextEditor::returnPressed()
{
    if (onReturn == nullptr)
    {
        juce::TextEditor::returnPressed();
        return;
    }

    // The commit closes the field and so deletes this editor. JUCE's TextEditor::keyPressed
    // still reads its own members after calling returnPressed, so the commit runs only once the
    // key handling has returned.
    juce::MessageManager::callAsync ([safeEditor = juce::Component::SafePointer<InlineConfirmTextEditor> (this)]
    {
        if (safeEditor == nullptr || safeEditor->onReturn == nullptr)
            return;

        // A copy: running the handler deletes the editor that holds it.
        auto handler = safeEditor->onReturn;
        handler();
    });
}

void InteractiveSlider::InlineEditLabel::textEditorFocusLost (juce::TextEditor& field)
{
    auto* peer = getPeer();
    if (peer == nullptr || peer->isFocused())
    {
        juce::Label::textEditorFocusLost (field);
        return;
    }

    juce::Timer::callAfterDelay (windowFocusSettleMs, [safeThis = juce::Component::SafePointer<InlineEditLabel> (this),
                                                       safeEditor = juce::Component::SafePointer<juce::TextEditor> (&field)]
    {
        if (safeThis != nullptr && safeEditor != nullptr && safeThis->getCurrentTextEditor() == safeEditor.getComponent())
            safeThis->juce::Label::textEditorFocusLost (*safeEditor);
    });
}

juce::TextEditor* InteractiveSlider::InlineEditLabel::createEditorComponent()
{
    auto* ed = new InlineConfirmTextEditor();
    ed->setOpaque (false);

    const auto clear = juce::Colour (0x00000000);
    ed->setColour (juce::TextEditor::backgroundColourId, clear);
    ed->setColour (juce::TextEditor::outlineColourId, clear);
    ed->setColour (juce::TextEditor::focusedOutlineColourId, clear);
    ed->setColour (juce::TextEditor::highlightColourId, clear);
    ed->setColour (juce::TextEditor::textColourId, editTextColour);
    ed->setColour (juce::TextEditor::highlightedTextColourId, editTextColour);
    ed->setColour (juce::CaretComponent::caretColourId, editTextColour);

    ed->setJustification (juce::Justification::centred);
    ed->setFont (editFont);
    ed->applyFontToAllText (editFont);
    ed->setReturnKeyStartsNewLine (false);
    ed->setSelectAllWhenFocused (false);
    ed->setScrollbarsShown (false);
    ed->setBorder (juce::BorderSize<int> (0));
    ed->setCaretVisible (true);
    return ed;
}

//==============================================================================
InteractiveSlider::InteractiveSlider()
{
    setTextBoxIsEditable (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

InteractiveSlider::~InteractiveSlider()
{
    stopTimer();
    dismissInlineEditor();
    inlineLabel = nullptr;
    retiredLabels.clear();
}

int InteractiveSlider::dragPixelsFor (const juce::MouseEvent& e) const noexcept
{
    return e.mods.isShiftDown() ? fineDragPixels : dragPixels;
}

// JUCE's own choice between its drag modes (Slider::Pimpl::isAbsoluteDragMode), with the keys
// that swap them left at JUCE's default: Ctrl, Alt or Cmd.
bool InteractiveSlider::isVelocityDrag (const juce::ModifierKeys& mods) const noexcept
{
    const bool swapped = getVelocityModeIsSwappable() && mods.testFlags (juce::ModifierKeys::ctrlAltCommandModifiers);
    return getVelocityBasedMode() != swapped;
}

// JUCE's absolute measure starts again at `position` with the current value, at the current
// sensitivity; nothing is shifted.
void InteractiveSlider::measureDragFrom (juce::Point<float> position)
{
    dragStart = lastDragPosition = position;
    dragStartProportion = valueToProportionOfLength (getValue());
    dragOffsetX = 0.0f;
    velocityMovedValue = false;
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    dragPixelsNow = dragPixelsFor (e);
    setMouseDragSensitivity (dragPixelsNow);
    juce::Slider::mouseDown (e);
    measureDragFrom (e.position);
    showReadout();
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (isVelocityDrag (e.mods))
    {
        velocityMovedValue = true;
    }
    else if (const auto pixels = dragPixelsFor (e); pixels != dragPixelsNow || velocityMovedValue)
    {
        // Shift changed, or a velocity drag moved the value past JUCE's absolute measure: the
        // start's proportion plus the pointer's way right and up, over the sensitivity. The shift
        // is chosen so that it gives the current value's proportion at the previous position; this
        // move then counts from there, at the sensitivity Shift now asks for.
        const auto travelled = valueToProportionOfLength (getValue()) - dragStartProportion;
        const auto pointerWay = (lastDragPosition.x - dragStart.x) + (dragStart.y - lastDragPosition.y);
        dragOffsetX = (float) (travelled * pixels) - pointerWay;
        dragPixelsNow = pixels;
        velocityMovedValue = false;
        setMouseDragSensitivity (pixels);
    }

    lastDragPosition = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (e.position.translated (dragOffsetX, 0.0f)));
}

// Letting go of the key of a velocity drag while JUCE hides the pointer for it: JUCE shows the
// pointer again where its absolute measure gives the current value, and measures from there on.
void InteractiveSlider::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    const auto hiddenPointers = [] ()
    {
        juce::Array<int> indices;
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isUnboundedMouseMovementEnabled())
                indices.add (source.getIndex());
        return indices;
    };

    const auto hiddenBefore = hiddenPointers();
    juce::Slider::modifierKeysChanged (mods);
    if (hiddenBefore.isEmpty() || ! isMouseButtonDown())
        return;

    const auto hiddenAfter = hiddenPointers();
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (hiddenBefore.contains (source.getIndex()) && ! hiddenAfter.contains (source.getIndex()) && source.isDragging())
        {
            measureDragFrom (getLocalPoint (nullptr, source.getScreenPosition()));
            return;
        }
    }
}

void InteractiveSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    stopTimer();
    fadeRunning = false;
    startTimer (readoutWaitMs);
}

void InteractiveSlider::endDragGesture()
{
    if (! isMouseButtonDown())
        return;

    // JUCE's release: the drag's gesture ends and a pointer hidden for a velocity drag is shown
    // again. It reads nothing of the event.
    const auto now = juce::Time::getCurrentTime();
    juce::Slider::mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), lastDragPosition,
                                             juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                             this, this, now, dragStart, now, 1, true));
}

void InteractiveSlider::showReadout()
{
    stopTimer();
    fadeRunning = false;
    readoutAlpha = 1.0f;
    repaint();
}

void InteractiveSlider::timerCallback()
{
    if (! fadeRunning)
    {
        fadeRunning = true;
        fadeStartMs = juce::Time::getMillisecondCounter();
        startTimer (readoutTickMs);
        return;
    }

    const auto elapsed = (double) (juce::Time::getMillisecondCounter() - fadeStartMs);
    readoutAlpha = (float) juce::jlimit (0.0, 1.0, 1.0 - elapsed / readoutFadeMs);

    if (elapsed >= readoutFadeMs)
    {
        stopTimer();
        readoutAlpha = 0.0f;
    }

    repaint();
}

void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (inlineEditActive || readoutAlpha <= 0.0f)
        return;

    auto colour = findColour (juce::Slider::textBoxTextColourId);
    const auto alpha = juce::jmin (juce::roundToInt ((float) colour.getAlpha() * readoutAlpha), 255);
    g.setColour (colour.withAlpha ((juce::uint8) alpha));
    g.setFont (getInlineEditorFont());
    g.drawText (stripNegativeZero (getTextFromValue (getValue())), 0, 0, getWidth(), getHeight(),
                juce::Justification::centred, false);
}

juce::Font InteractiveSlider::getInlineEditorFont() const
{
    const auto type = getProperties()["knob_type"].toString();
    if (type == "black" || type == "white")
        return makeMontserratMediumFont (inlineFontHeight);
    return makeJostBlackFont (inlineFontHeight);
}

//==============================================================================
juce::String InteractiveSlider::getTextFromValue (double value)
{
    const auto& props = getProperties();
    const auto filter = props["filterParam"].toString();

    if (filter == "hpf" && std::round (value) < 10.0)
        return "OFF";
    if (filter == "lpf" && std::round (value) > 20000.0)
        return "OFF";

    juce::String text;
    if ((bool) props["integerDisplay"])
        text = juce::String (juce::roundToInt (value));
    else
        text = stripNegativeZero (juce::String (value, 2));

    return text + props["valueSuffix"].toString();
}

double InteractiveSlider::getValueFromText (const juce::String& typed)
{
    const auto& props = getProperties();
    const auto current = getValue();

    auto text = typed.trim();
    if (text.isEmpty())
        return current;

    const auto suffix = props["valueSuffix"].toString();
    if (suffix.isNotEmpty() && text.endsWithIgnoreCase (suffix))
        text = text.dropLastCharacters (suffix.length()).trimEnd();

    const auto filter = props["filterParam"].toString();
    const bool hpf = filter == "hpf";
    const bool lpf = filter == "lpf";

    if ((hpf || lpf) && text.equalsIgnoreCase ("off"))
        return hpf ? getMinimum() : getMaximum();

    double number = 0.0;
    if (! parseLocaleNumberCut (text, 2, number))
        return current;

    if (hpf)
        return number < 10.0 ? getMinimum() : juce::jlimit (getMinimum(), getMaximum(), std::round (number));
    if (lpf)
        return number > 20000.0 ? getMaximum() : juce::jlimit (getMinimum(), getMaximum(), std::round (number));

    return juce::jlimit (getMinimum(), getMaximum(), number);
}

//==============================================================================
void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Deliberately not the slider's own double click: it would reset the value.
    if (inlineEditActive)
        return;

    dismissInlineEditor();

    inlineEditActive = true;
    readoutAlpha = 0.0f;
    repaint();

    auto* label = new InlineEditLabel();
    label->editTextColour = findColour (juce::Slider::textBoxTextColourId);
    label->editFont = getInlineEditorFont();
    addAndMakeVisible (label);
    inlineLabel = label;

    const int fontHeight = juce::roundToInt (label->editFont.getHeight());
    const int labelHeight = fontHeight + 2;
    label->setBounds (0, juce::jmax ((getHeight() - labelHeight) / 2, 0), getWidth(), labelHeight);

    label->setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::textColourId, label->editTextColour);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (label->editFont);
    label->setText ({}, juce::dontSendNotification);
    label->setEditable (true, true, true);

    juce::Component::SafePointer<InteractiveSlider> safeSlider (this);
    juce::Component::SafePointer<InlineEditLabel> safeLabel (label);

    label->showEditor();
    if (safeSlider == nullptr || safeLabel == nullptr)
        return;

    if (auto* editor = dynamic_cast<InlineEditLabel::InlineConfirmTextEditor*> (label->getCurrentTextEditor()))
    {
        editor->grabKeyboardFocus();
        editor->setCaretPosition (0);
        editor->setBorder (juce::BorderSize<int> (0));
        editor->setJustification (juce::Justification::centred);
        const auto top = juce::jmax (juce::roundToInt ((float) (label->getHeight() - label->editFont.getHeight()) * 0.5f), 0);
        editor->setIndents (0, top);

        juce::Component::SafePointer<InlineEditLabel::InlineConfirmTextEditor> safeEditor (editor);
        editor->onReturn = [safeSlider, safeEditor]
        {
            if (safeSlider != nullptr && safeEditor != nullptr)
                safeSlider->commitInlineEdit (safeEditor->getText());
        };
    }

    label->onEditorHide = [safeSlider, safeLabel]
    {
        if (safeSlider != nullptr && safeLabel != nullptr && safeSlider->inlineLabel == safeLabel.getComponent())
            safeSlider->inlineEditorHidden (*safeLabel);
    };
}

void InteractiveSlider::commitInlineEdit (const juce::String& typedText)
{
    juce::Component::SafePointer<InteractiveSlider> safeThis (this);
    juce::Component::SafePointer<juce::Component> safeLabel (inlineLabel.get());

    const auto newValue = getValueFromText (typedText.trim());
    const auto current = getValue();
    if (newValue != current || std::isnan (newValue) || std::isnan (current))
        setValueInOneGesture (newValue);

    // A value listener may have closed the field or deleted the knob.
    if (safeThis == nullptr)
        return;

    if (auto* label = dynamic_cast<InlineEditLabel*> (safeLabel.getComponent()))
        label->hideEditor (true);
}

// A typed value reaches the parameter as the drag of a mouse would: inside one gesture, so that
// a host recording in touch or latch mode takes it. JUCE's own notification object ends the
// gesture when it goes; a value listener may delete the knob meanwhile, and the end would then
// reach a deleted slider, so it is made in place and ended only while the knob is there.
void InteractiveSlider::setValueInOneGesture (double newValue)
{
    using Gesture = juce::Slider::ScopedDragNotification;
    alignas (Gesture) std::byte storage[sizeof (Gesture)];
    juce::Component::SafePointer<InteractiveSlider> safeThis (this);

    auto* gesture = new (storage) Gesture (*this);
    if (safeThis != nullptr)
        setValue (newValue, juce::sendNotificationSync);
    if (safeThis != nullptr)
        gesture->~Gesture();
}

void InteractiveSlider::inlineEditorHidden (InlineEditLabel& label)
{
    // The knob takes the label off screen and into its own keeping first, so that a value
    // listener below that calls dismissInlineEditor finds no label to delete, and one that
    // deletes the knob takes the label with it instead of leaking it.
    inlineLabel = nullptr;
    retireLabel (label);

    // Escape and a lost focus end here without a commit, and the field has changed nothing: the
    // value stays where it is, also when the host or the wheel moved it while the field was open.
    stopTimer();
    inlineEditActive = false;
    showReadout();
    startTimer (readoutWaitMs);
}

void InteractiveSlider::retireLabel (InlineEditLabel& label)
{
    // Its onEditorHide is running right now, so it is left alone; the label is off screen and
    // cannot be edited again.
    label.setEditable (false, false, false);
    removeChildComponent (&label);
    retiredLabels.emplace_back (&label);

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<InteractiveSlider> (this)]
    {
        if (safeThis != nullptr)
            safeThis->retiredLabels.clear();
    });
}

void InteractiveSlider::dismissInlineEditor()
{
    if (auto* label = dynamic_cast<InlineEditLabel*> (inlineLabel.get()))
    {
        label->onEditorHide = nullptr;
        label->setEditable (false, false, false);
        removeChildComponent (label);
        delete label;
    }

    inlineLabel = nullptr;

    if (inlineEditActive)
    {
        inlineEditActive = false;
        showReadout();
    }
}
