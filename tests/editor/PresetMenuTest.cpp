#include "PresetEditorTestSupport.h"

#include <gtest/gtest.h>

#include "components/EmbeddedFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

using namespace veltrane::test;
using namespace veltrane::test::presetui;
using Kind = MorvDialog::PresetMenuRowKind;

namespace
{
// The installed factory presets (21), plus whatever each test writes before opening.
class PresetMenuTest : public ::testing::Test
{
protected:
    MorvVeltraneAudioProcessorEditor& openEditor() { return fixture.open(); }
    MorvVeltraneAudioProcessorEditor& openEditorInWindow() { return openInFocusedWindow (fixture); }

    // Factory (21), Drums (1) and User (2): 30 rows with the headers and actions.
    MorvVeltraneAudioProcessorEditor& openWithDrumsAndTwoUserPresets()
    {
        for (const auto* id : { "Drums/Kick", "User/A", "User/B" })
            writePreset (fixture.processor, id);
        return openEditorInWindow();
    }

    juce::String describe (const MorvDialog::PresetMenuRow& row)
    {
        switch (row.kind)
        {
            case Kind::category: return "[" + row.label + "]";
            case Kind::preset: return row.label + (row.isCurrent ? " *" : "");
            case Kind::separator: return "---";
            case Kind::savePreset: return "save";
            case Kind::deleteCurrentPreset: return "delete";
            default: return "?";
        }
    }

    juce::StringArray describe (const PresetMenu::Rows& rows)
    {
        juce::StringArray texts;
        for (const auto& row : rows)
            texts.add (describe (row));
        return texts;
    }

    EditorFixture fixture;
};

juce::StringArray factoryLabels (const juce::String& current = {})
{
    juce::StringArray labels;
    for (const auto& file : PresetManager::getFactoryPresetFileNames())
        labels.add (file.upToLastOccurrenceOf (".morv", false, false));
    labels.removeString ("Default");
    labels.sortNatural();
    labels.insert (0, "Default");
    for (auto& label : labels)
        if (label == current)
            label << " *";
    return labels;
}
} // namespace

TEST_F (PresetMenuTest, RowsGroupFactoryOtherFoldersUserPresetsLooseFilesAndActions)
{
    writePreset (fixture.processor, "Drums/Kick");
    writePreset (fixture.processor, "User/b");
    writePreset (fixture.processor, "User/A");
    writePreset (fixture.processor, "Loose One");
    auto& editor = openEditor();
    ASSERT_TRUE (editor.getPresetBar().loadPresetById ("Factory/Bass Bus"));

    const auto rows = editor.getPresetMenu().buildRows();
    juce::StringArray expected ("[FACTORY]");
    expected.addArray (factoryLabels ("Bass Bus"));
    expected.addArray ({ "[DRUMS]", "Kick", "[USER PRESETS]", "A", "b", "Loose One", "---", "save", "delete" });
    EXPECT_EQ (describe (rows), expected);

    // Category keys and preset ids as the browser uses them.
    EXPECT_EQ (rows.front().id, "Factory");
    EXPECT_EQ (rows[1].id, "Factory/Default");
    EXPECT_TRUE (rows[1].isFactory);
    const auto user = std::find_if (rows.begin(), rows.end(), [] (const auto& r) { return r.label == "USER PRESETS"; });
    ASSERT_NE (user, rows.end());
    EXPECT_EQ (user->id, "User Presets");
    EXPECT_EQ ((user + 1)->id, "User/A");
    EXPECT_FALSE ((user + 1)->isFactory);
}

// "User/a" and "User/A" are two presets: only the live one carries the check mark. A live id
// that matches no preset exactly marks the one preset that "<" and ">" step from.
TEST_F (PresetMenuTest, OnlyTheLiveRowIsMarkedWhenIdsDifferOnlyInCase)
{
    for (const auto* id : { "User/a", "User/A", "User/b" })
        writePreset (fixture.processor, id);
    auto& editor = openEditor();

    const auto markedRows = [&] (const juce::String& liveId)
    {
        fixture.processor.getStateSlots().setActivePresetId (liveId);
        juce::StringArray marked;
        for (const auto& row : editor.getPresetMenu().buildRows())
            if (row.kind == Kind::preset && row.isCurrent)
                marked.add (row.id);
        return marked;
    };

    EXPECT_EQ (markedRows ("User/A"), juce::StringArray ("User/A"));
    EXPECT_EQ (markedRows ("User/a"), juce::StringArray ("User/a"));
    EXPECT_EQ (markedRows ("USER/B"), juce::StringArray ("User/b"));

    // Without an exact match the mark goes where stepping starts: the first match in step order.
    const auto stepList = editor.getPresetCatalogue().buildPresetStepList();
    const auto first = std::find_if (stepList.begin(), stepList.end(),
                                     [] (const juce::String& id) { return id.equalsIgnoreCase ("user/a"); });
    ASSERT_NE (first, stepList.end());
    EXPECT_EQ (markedRows ("USER/a"), juce::StringArray (*first));
}

TEST_F (PresetMenuTest, EmptyUserFolderStillHasItsHeader)
{
    auto& editor = openEditor();
    const auto texts = describe (editor.getPresetMenu().buildRows());
    const auto header = texts.indexOf ("[USER PRESETS]");
    ASSERT_GT (header, 0);
    EXPECT_EQ (texts[header + 1], "---");
    EXPECT_EQ (texts.size(), 1 + 21 + 1 + 3);
}

// Factory 21 + Drums 1 + User 2 with their three headers, the separator and the two actions:
// 30 rows, so the card is 18 rows high (512 px) and scrolls. Placed under the bar exactly as
// wide as "<", the display and ">".
TEST_F (PresetMenuTest, MenuIsPlacedUnderTheBarAndAtMost18RowsHigh)
{
    auto& editor = openWithDrumsAndTwoUserPresets();

    auto& menu = editor.getPresetMenu();
    EXPECT_EQ (menu.countVisiblePresetRows (menu.buildRows()), 30);
    menu.showPresetMenu();
    ASSERT_TRUE (waitForMenu (editor));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return menu.getBox()->getAlpha() >= 1.0f; })); // faded in: placed for good

    const auto* box = menu.getBox();
    const auto expectedBounds = juce::Rectangle<int> (editor.prevPresetButton.getX(), editor.presetDisplayButton.getBottom() + 6,
                                                      editor.nextPresetButton.getRight() - editor.prevPresetButton.getX(), 512);
    EXPECT_EQ (expectedBounds, juce::Rectangle<int> (172, 55, 344, 512));
    EXPECT_EQ (editor.getLocalArea (box->getParentComponent(), box->getBounds()), expectedBounds);
    EXPECT_EQ (menuContent (editor)->getHeight(), 512);
    EXPECT_EQ (menuContent (editor)->getNumRows(), 30);

    // While it is open the three preset buttons keep their hover look.
    for (auto* button : { &editor.prevPresetButton, &editor.presetDisplayButton, &editor.nextPresetButton })
        EXPECT_TRUE ((bool) button->getProperties()["menuHoverLock"]);
}

// Folding belongs to the editor: it survives closing and reopening the menu, and a new editor
// starts with everything unfolded.
TEST_F (PresetMenuTest, FoldingIsKeptAcrossOpeningsOfOneEditor)
{
    auto& editor = openWithDrumsAndTwoUserPresets();
    auto& menu = editor.getPresetMenu();

    menu.showPresetMenu();
    ASSERT_TRUE (waitForMenu (editor));
    auto* content = menuContent (editor);
    for (int i = 0; i < content->getNumRows(); ++i)
        if (const auto row = content->getVisibleRows()[(size_t) i]; row.kind == Kind::category)
            content->toggleCategory (row);

    constexpr int headers = 3;
    const auto allFolded = 28 * (headers + 3) + 8;
    EXPECT_EQ (content->getHeight(), allFolded);
    EXPECT_FALSE (menu.getCategoryExpanded().at ("Factory"));
    EXPECT_FALSE (menu.getCategoryExpanded().at ("User Presets"));

    menu.dismissPresetMenu();
    ASSERT_TRUE (waitUntilMenuGone (editor));
    menu.showPresetMenu();
    ASSERT_TRUE (waitForMenu (editor));
    EditorFixture::pump (60);
    EXPECT_EQ (menuContent (editor)->getNumRows(), headers + 3);
    EXPECT_EQ (menu.getBox()->getHeight(), allFolded);

    // Unfold one: only its presets come back.
    menuContent (editor)->toggleCategory (menuContent (editor)->getVisibleRows()[1]); // DRUMS
    EXPECT_EQ (menuContent (editor)->getNumRows(), headers + 3 + 1);

    fixture.close();
    auto& second = openEditorInWindow();
    second.getPresetMenu().showPresetMenu();
    ASSERT_TRUE (waitForMenu (second));
    EXPECT_EQ (menuContent (second)->getNumRows(), 30);
}

// The display button fires on mouse-down. A press while the menu is open closes it, and for
// 220 ms after that a press does nothing; later presses open it. The lock is read as the time since
// the close, on the menu's clock, which the test moves: JUCE's millisecond counter wraps to 0 every
// 2^32 ms (49.7 days of uptime), and the menu must open at every press across it.
TEST_F (PresetMenuTest, PressThatClosesTheMenuDoesNotReopenItAtOnceWhereverTheCounterStands)
{
    constexpr juce::uint32 topBitSet = 0x80000000u + 60000; // 2^31 + 60 s
    constexpr juce::uint32 beforeWrap = 0u - 8000;          // 2^32 - 8 s

    struct Case
    {
        const char* what;
        std::optional<juce::uint32> closedAt; // a press on the display closed the menu then
        juce::uint32 pressedAt;
        bool opens;
    };
    const Case cases[] = {
        { "a new window, the counter's top bit set", std::nullopt, topBitSet, true },
        { "0.5 s after a close", topBitSet, topBitSet + 500, true },
        { "0.5 s after the wrap, closed 8 s before it", beforeWrap, 500, true },
        { "within 220 ms of a close", topBitSet, topBitSet + 219, false },
        { "220 ms after a close", topBitSet, topBitSet + 220, true },
        { "within 220 ms of a close, across the wrap", 0u - 100, 100, false },
    };

    auto& editor = openEditorInWindow();
    auto& menu = editor.getPresetMenu();
    juce::uint32 now = 0;
    menu.readMillisecondCounter = [&now] { return now; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.closedAt.has_value())
        {
            now = *c.closedAt;
            menu.showPresetMenu();
            ASSERT_TRUE (waitForMenu (editor));
            const juce::Component::SafePointer<juce::CallOutBox> box (menu.getBox());

            fixture.clickInWindow (editor.presetDisplayButton);
            EXPECT_FALSE (menu.isPresetMenuShowing());
            EXPECT_TRUE (menu.isPresetMenuReopenLocked());
            ASSERT_TRUE (waitUntilMenuGone (editor));
            EXPECT_EQ (box, nullptr);
        }

        now = c.pressedAt;
        EXPECT_EQ (menu.isPresetMenuReopenLocked(), ! c.opens);
        fixture.clickInWindow (editor.presetDisplayButton);
        if (c.opens)
        {
            ASSERT_TRUE (waitForMenu (editor));
            menu.dismissPresetMenu(); // closed by other means: no lock
            ASSERT_TRUE (waitUntilMenuGone (editor));
        }
        else
        {
            EXPECT_EQ (menu.getBox(), nullptr);
        }
    }
}

// "Delete Current Preset" is dimmed for a factory preset: a click on it asks nothing and only
// closes the menu. For a user preset it asks.
TEST_F (PresetMenuTest, DeleteRowAsksOnlyForAUserPreset)
{
    writePreset (fixture.processor, "User/Mine");
    auto& editor = openEditorInWindow();

    for (const auto* live : { "Factory/Bass Bus", "User/Mine" })
    {
        SCOPED_TRACE (live);
        const bool isUser = juce::String (live).startsWith ("User/");
        ASSERT_TRUE (editor.getPresetBar().loadPresetById (live));
        ASSERT_TRUE (waitUntilMenuGone (editor));
        editor.getPresetMenu().showPresetMenu();
        ASSERT_TRUE (waitForMenu (editor));
        auto* content = menuContent (editor);
        EXPECT_TRUE (content->getVisibleRows()[(size_t) findRow (*content, Kind::preset, live)].isCurrent);

        clickRow (fixture, *content, findRow (*content, Kind::deleteCurrentPreset));
        EXPECT_TRUE (waitUntilMenuGone (editor));
        EXPECT_EQ (editor.getDialogs().getOpenDialogCount(), isUser ? 1 : 0);
        if (isUser)
        {
            EXPECT_EQ (topDialog (editor).title(), "Delete Preset");
            answerTopDialog (editor, false);
        }
    }
}

// The whole road in a real window: open the browser from the display, load a preset by clicking
// it; save a new preset through the name dialog with typed keys and find it in the browser;
// delete it through the confirmation.
TEST_F (PresetMenuTest, EndToEndLoadSaveAndDeleteThroughTheBrowser)
{
    auto& editor = openEditorInWindow();
    const auto crunchy = storeOf (fixture.processor).factoryFolder.getChildFile ("Crunchy.morv");
    const auto expectedTube = [&]
    {
        // What "Crunchy" holds, read from its file.
        const auto xml = juce::parseXML (crunchy);
        return (float) xml->getChildByAttribute ("id", ParamIDs::tubeMix)->getDoubleAttribute ("value");
    }();
    setParameterValue (fixture.processor, ParamIDs::tubeMix, expectedTube + 13.0f);

    // Load.
    fixture.clickInWindow (editor.presetDisplayButton);
    ASSERT_TRUE (waitForMenu (editor));
    auto* content = menuContent (editor);
    clickRow (fixture, *content, findRow (*content, Kind::preset, "Factory/Crunchy"));
    ASSERT_TRUE (waitUntilMenuGone (editor));
    EXPECT_EQ (liveSlot (fixture.processor).presetId, "Factory/Crunchy");
    EXPECT_EQ (liveSlot (fixture.processor).dirtyMask, 0);
    EXPECT_FLOAT_EQ (param (fixture.processor, ParamIDs::tubeMix), expectedTube);
    EXPECT_EQ (editor.presetDisplayButton.getProperties()["presetName"].toString(), "Crunchy");

    // Save: fold the factory group (a click on its header) so that "Save Preset" is in view.
    setParameterValue (fixture.processor, ParamIDs::inputGain, 4.5f);
    fixture.clickInWindow (editor.presetDisplayButton);
    ASSERT_TRUE (waitForMenu (editor));
    content = menuContent (editor);
    clickRow (fixture, *content, findRow (*content, Kind::category, "Factory"));
    EXPECT_EQ (findRow (*content, Kind::preset, "Factory/Crunchy"), -1);
    clickRow (fixture, *content, findRow (*content, Kind::savePreset));
    ASSERT_TRUE (waitUntilMenuGone (editor));

    auto dialog = topDialog (editor);
    ASSERT_NE (dialog.name, nullptr);
    EXPECT_TRUE (dialog.name->textEditor.hasKeyboardFocus (false));
    typeText (fixture, "Road Test");
    EXPECT_EQ (dialog.name->textEditor.getText(), "Road Test");
    pressKey (fixture, returnKey());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getDialogs().getOpenDialogCount() == 0; }));

    const auto saved = storeOf (fixture.processor).userFolder.getChildFile ("Road Test.morv");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (liveSlot (fixture.processor).presetId, "User/Road Test");
    EXPECT_EQ (liveSlot (fixture.processor).dirtyMask, 0);

    fixture.clickInWindow (editor.presetDisplayButton);
    ASSERT_TRUE (waitForMenu (editor));
    content = menuContent (editor);
    const auto savedRow = findRow (*content, Kind::preset, "User/Road Test");
    ASSERT_GE (savedRow, 0);
    EXPECT_EQ (content->getVisibleRows()[(size_t) savedRow].label, "Road Test");
    EXPECT_TRUE (content->getVisibleRows()[(size_t) savedRow].isCurrent);

    // Delete.
    clickRow (fixture, *content, findRow (*content, Kind::deleteCurrentPreset));
    ASSERT_TRUE (waitUntilMenuGone (editor));
    dialog = topDialog (editor);
    ASSERT_TRUE (dialog);
    EXPECT_EQ (dialog.message(), "Are you sure you want to permanently delete\n\"User/Road Test\"?");
    pressKey (fixture, returnKey());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getDialogs().getOpenDialogCount() == 0; }));

    EXPECT_FALSE (saved.exists());
    EXPECT_EQ (liveSlot (fixture.processor).presetId, "Factory/Default");
    fixture.clickInWindow (editor.presetDisplayButton);
    ASSERT_TRUE (waitForMenu (editor));
    EXPECT_EQ (findRow (*menuContent (editor), Kind::preset, "User/Road Test"), -1);
}

namespace
{
// Whether fontconfig knows an installed font with a glyph for each character of the text.
bool installedFontsHave (const juce::String& text)
{
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        auto* pattern = FcPatternCreate();
        auto* wanted = FcCharSetCreate();
        FcCharSetAddChar (wanted, (FcChar32) t.getAndAdvance());
        FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
        auto* properties = FcObjectSetBuild (FC_FILE, nullptr);
        auto* fonts = FcFontList (nullptr, pattern, properties);
        const bool found = fonts != nullptr && fonts->nfont > 0;
        if (fonts != nullptr)
            FcFontSetDestroy (fonts);
        FcObjectSetDestroy (properties);
        FcCharSetDestroy (wanted);
        FcPatternDestroy (pattern);
        if (! found)
            return false;
    }
    return true;
}

// Pixels of text drawn in white: at least half opaque and bright.
int inkedPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() >= 0x80 && c.getPerceivedBrightness() > 0.8f)
                ++count;
    return count;
}

// A menu row's text as the list places it, in plain Montserrat (no fallback fonts): a preset row
// not current, or a header up to its folder icon.
juce::Image plainRowText (const juce::String& label, bool header, int width)
{
    juce::Image image (juce::Image::ARGB, width, PresetMenu::rowHeight, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (header ? makeMontserratBoldFont (18.0f) : makeMontserratMediumFont (17.0f));
    const int tw = width - 20;
    g.drawText (header ? label : "       " + label, 10, 0, header ? tw - 26 : tw, PresetMenu::rowHeight,
                juce::Justification::centredLeft, true);
    return image;
}

struct Drawn
{
    juce::Image withFallbacks; // as the window draws it
    juce::Image plain;         // the same in plain Montserrat
    juce::String label;        // the menu row's label
};
} // namespace

// Preset and folder names in any script are readable where the window shows them or the user
// types them: in the menu's rows and headers, in the display of the top bar and its tip, and in
// the save dialog's name field. A character that Montserrat lacks comes from an installed font that has
// it, so two names look different where boxes would look alike; text that Montserrat covers, or
// that no installed font has, looks exactly as in plain Montserrat. Headers are in capitals,
// accented letters included.
TEST_F (PresetMenuTest, NamesInAnyScriptAreReadableInTheMenuTheDisplayItsTipAndTheNameField)
{
    enum Place { presetName, folderName };
    struct Case
    {
        const char* what;
        Place place;        // a preset's name in User, or a folder's name
        const char* text;   // (UTF-8)
        const char* other;  // readable: another text as long, which must look different; null: drawn as plain Montserrat draws it
        const char* header; // a folder's header
    };
    const Case cases[] = {
        { "ASCII", presetName, "Bass Bus", nullptr, nullptr },
        { "Cyrillic and accented Latin, which Montserrat has", presetName, "Тёплый Crème", nullptr, nullptr },
        { "a character no installed font has: the box, as before", presetName, "Pad \U0010FFFD", nullptr, nullptr },
        { "Japanese", presetName, "夜の音色", "朝の設定", nullptr },
        { "Korean", presetName, "소리", "음색", nullptr },
        { "emoji", presetName, "🔥", "🎸", nullptr },
        { "a Spanish folder", folderName, "Señal", nullptr, "SEÑAL" },
        { "a Japanese folder", folderName, "ドラム", "ベース", "ドラム" },
    };

    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    const auto presetId = [] (const Case& c, const juce::String& text) { return c.place == presetName ? "User/" + text : text + "/Lead"; };

    std::vector<const Case*> run;
    for (const auto& c : cases)
    {
        if (c.other != nullptr && ! installedFontsHave (utf8 (c.text) + utf8 (c.other)))
        {
            std::cout << "[ note ] no installed font draws the " << c.what << " case: skipped" << std::endl;
            continue;
        }
        run.push_back (&c);
        for (const auto* text : { c.text, c.other })
            if (text != nullptr)
                writePreset (fixture.processor, presetId (c, utf8 (text)));
    }
    ASSERT_GE (std::count_if (run.begin(), run.end(), [] (const Case* c) { return c->other != nullptr; }), 2)
        << "no installed fonts for other scripts: scripts/install-deps.sh --test installs them";

    auto& editor = openEditorInWindow();
    fixture.window->move ({ 700.0f, 590.0f }); // away from the menu and the display

    const auto drawInMenu = [&] (const Case& c, const juce::String& text)
    {
        Drawn drawn;
        auto* content = menuContent (editor);
        const auto row = c.place == presetName ? findRow (*content, Kind::preset, presetId (c, text))
                                               : findRow (*content, Kind::category, text);
        if (row < 0)
        {
            ADD_FAILURE() << "no row for " << text;
            return drawn;
        }
        auto& list = content->getPresetList();
        list.scrollToEnsureRowIsOnscreen (row);
        const auto area = list.getRowPosition (row, true);
        drawn.label = content->getVisibleRows()[(size_t) row].label;
        const auto header = c.place == folderName;
        const auto textArea = header ? area.withWidth (area.getWidth() - 36) : area; // left of the folder icon
        drawn.withFallbacks = renderComponent (list).getClippedImage (textArea);
        drawn.plain = plainRowText (drawn.label, header, area.getWidth()).getClippedImage (textArea.withPosition (0, 0));
        return drawn;
    };

    const auto drawInDisplay = [&] (const Case& c, const juce::String& text)
    {
        EXPECT_TRUE (editor.getPresetBar().loadPresetById (presetId (c, text)));
        auto& display = editor.presetDisplayButton;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! display.isTextFading() && display.getHoverLevel() == 0.0f; }));
        const auto font = display.font;
        Drawn drawn;
        drawn.withFallbacks = renderComponent (display);
        display.font = makeMontserratMediumFont (font.getHeight());
        drawn.plain = renderComponent (display);
        display.font = font;
        return drawn;
    };

    // The display's tip (the preset's id), as the window's tips draw it, beside JUCE's own look.
    const auto drawInTip = [&] (const Case& c, const juce::String& text)
    {
        const auto id = presetId (c, text);
        auto& tipLook = editor.getTooltipWindow().getLookAndFeel();
        juce::LookAndFeel_V4 plainLook;
        const auto area = tipLook.getTooltipBounds (id, {}, editor.getLocalBounds());
        const auto draw = [&] (juce::LookAndFeel& look)
        {
            juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            juce::Graphics g (image);
            look.drawTooltip (g, id, area.getWidth(), area.getHeight());
            return image;
        };
        return Drawn { draw (tipLook), draw (plainLook), {} };
    };

    const auto drawInNameField = [&] (const Case&, const juce::String& text)
    {
        Drawn drawn;
        editor.getPresetSaveDelete().showSavePresetDialog();
        const auto dialog = topDialog (editor);
        if (dialog.name == nullptr)
        {
            ADD_FAILURE() << "no save dialog";
            return drawn;
        }
        auto& field = dialog.name->textEditor;
        field.clear();
        typeText (fixture, text);
        EXPECT_EQ (field.getText(), text);
        field.setCaretVisible (false);
        const auto font = field.getFont();
        drawn.withFallbacks = renderComponent (field);
        field.applyFontToAllText (makeMontserratMediumFont (font.getHeight()));
        drawn.plain = renderComponent (field);
        answerTopDialog (editor, false);
        return drawn;
    };

    const auto check = [&] (const char* where, const Case& c, auto draw)
    {
        SCOPED_TRACE (juce::String (c.what) + ", " + where);
        const auto drawn = draw (c, utf8 (c.text));
        if (c.header != nullptr)
        {
            EXPECT_EQ (drawn.label, utf8 (c.header));
        }
        EXPECT_GT (inkedPixels (drawn.withFallbacks), 0);
        if (c.other == nullptr)
        {
            EXPECT_TRUE (samePixels (drawn.withFallbacks, drawn.plain));
            return;
        }
        EXPECT_FALSE (samePixels (drawn.withFallbacks, drawn.plain)) << "drawn as plain Montserrat's boxes";
        const auto other = draw (c, utf8 (c.other));
        EXPECT_TRUE (samePixels (other.plain, drawn.plain)) << "plain Montserrat's boxes are alike";
        EXPECT_FALSE (samePixels (other.withFallbacks, drawn.withFallbacks)) << "two names drawn alike";
    };

    editor.getPresetMenu().showPresetMenu();
    ASSERT_TRUE (waitForMenu (editor));
    for (const auto* c : run)
        check ("menu", *c, drawInMenu);
    editor.getPresetMenu().dismissPresetMenu();
    ASSERT_TRUE (waitUntilMenuGone (editor));

    for (const auto* c : run)
    {
        if (c->place != presetName)
            continue;
        check ("display", *c, drawInDisplay);
        check ("tip", *c, drawInTip);
        check ("name field", *c, drawInNameField);
    }
}
