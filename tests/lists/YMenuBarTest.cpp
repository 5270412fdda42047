// The menu bar: entry geometry, open mode driven by the mouse, the keys and the menus' reports,
// OnMenu, and the entry-to-menu links surviving either destruction order.
#include "lists/YMenuBar.h"
#include "tests/lists/YMenuTestSupport.h"
#include "tests/lists/YTreeTestSupport.h"
#include "ui/YKeyCodes.h"

#include <gtest/gtest.h>

namespace {

// A content of a fixed size.
class YBoxObject : public YRowObject {
public:
    YBoxObject(int width, int height) : YRowObject(height), m_width(width), m_height(height) {}
    std::unique_ptr<YContentObject> Clone() const override
    {
        // The copy has to be of this type and carry both numbers, or a cloned content would lose
        // its fixed width.
        return std::make_unique<YBoxObject>(m_width, m_height);
    }
    // Content and drawer are ignored, so no font or style affects the size and the tests can
    // expect exact pixel positions.
    void GetSize(const YContentDataRef&, YDrawer&, int32_t& width, int32_t& height) override
    {
        width = m_width;
        height = m_height;
    }
    bool CanWrap(const YContentDataRef&) override { return false; }

private:
    int m_width, m_height;
};

YContentDataRef Box(int width, int height = 14)
{
    YContentDataRef content;
    content.Edit().SetCustomObject(std::make_unique<YBoxObject>(width, height));
    return content;
}

// Records each OnMenu report in order of arrival, and counts the chosen events of the entry
// without a menu separately, so a test can tell the two routes apart.
struct MenuLog : YEventTarget {
    struct Entry {
        YControl* bar;
        YMenu* menu;
        YObject* item;
    };
    std::vector<Entry> menus;
    int chosen = 0;
};

class YMenuBarTest : public testing::Test {
protected:
    YMenuBarTest()
    {
        // Set before any bar exists. An entry is its content plus 6 on each side, and the next one
        // starts 4 before the end of the last; the spans expected in the geometry test follow from
        // these three numbers.
        g.style->metrics[int(YStdMetric::MenuBarLeftSize)] = 6;
        g.style->metrics[int(YStdMetric::MenuBarRightSize)] = 6;
        g.style->metrics[int(YStdMetric::MenuBarOverlapSize)] = 4;
    }
    // Three entries 40, 60, 50 wide; the first two with menus of two rows, the last without.
    YMenuBar* Make()
    {
        auto* bar = new YMenuBar(g.window.get(), "Bar");
        for (int i = 0; i < 2; ++i) {
            auto* menu = new YMenu(g.window.get(), "Menu");
            // The values tell the menus apart: 10 and 11 in the first, 20 and 21 in the second.
            menu->AddItem(YMenuRow(18, 10 * (i + 1)));
            menu->AddItem(YMenuRow(18, 10 * (i + 1) + 1));
            menus[i] = menu;
            // The first flag hands the menu to the entry, which deletes it, so the pointers kept
            // in menus are for looking only.
            bar->AddEntry(new YMenuBar::Item(Box(i == 0 ? 40 : 60), menu, true, true));
        }
        bar->AddEntry(new YMenuBar::Item(Box(50), nullptr, false, true));
        bar->SetPosition({10, 10});
        bar->SetSize(400, 24);
        g.Pump();
        bar->OnMenu.Connect(&log, [](YEventTarget* t, const YOnMenuParams* p) {
            static_cast<MenuLog*>(t)->menus.push_back({p->menuBar, p->menu, p->item});
        });
        // Only the third entry is watched, as it has no menu and reports a press itself.
        bar->GetEntry(2)->GetChosenEvent().Connect(&log, [](YEventTarget* t,
                                                            const YOnNotifyParams*) {
            static_cast<MenuLog*>(t)->chosen++;
        });
        return bar;
    }
    // Window point of the middle of an entry.
    YPoint At(YMenuBar* bar, int index)
    {
        const YRect r = bar->GetEntryRect(index);
        return YListGui::At(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void Press(YMenuBar* bar, int index)
    {
        const YPoint at = At(bar, index);
        // Time moves on before each press, so that two presses in a row are not taken for a double
        // click.
        YFakeClock::Advance(2000);
        // The pointer is moved first, as a real mouse would be, so the bar has seen it over the
        // entry before the button goes down.
        g.gui.backend->InjectMouseMove(g.Native(), at.x, at.y);
        g.gui.backend->InjectButton(g.Native(), YRawInput::Left, true, at.x, at.y);
        g.gui.backend->InjectButton(g.Native(), YRawInput::Left, false, at.x, at.y);
        g.Pump();
    }

    YMenuGui g;
    YMenu* menus[2] = {};
    MenuLog log;
};

TEST_F(YMenuBarTest, EntriesOverlapByTheStyleMetrics)
{
    YMenuBar* bar = Make();
    const YRect c = bar->GetFreeClientRect();
    // Left and right edges, both inclusive. Content 40 gives 6 + 40 + 6 = 52, so 0 to 51; the next
    // starts at 52 - 4 = 48 and is 72 wide, to 119; the last starts at 120 - 4 = 116 and is 62
    // wide, to 177. The whole bar is therefore 178 wide.
    const int spans[3][2] = {{0, 51}, {48, 119}, {116, 177}};
    for (int i = 0; i < 3; ++i) {
        const YRect r = bar->GetEntryRect(i);
        EXPECT_EQ(r.left - c.left, spans[i][0]);
        EXPECT_EQ(r.right - c.left, spans[i][1]);
    }
    int width = 0, height = 0;
    bar->GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 178);
    EXPECT_EQ(height, 14);
    // Edges belong to the first entry that holds them.
    EXPECT_EQ(bar->EntryAt(c.left + 50, c.top), 0);
    // Offset 50 lies in both 0 to 51 and 48 to 119 and goes to the first entry; 52 is past the
    // first, and 178 is one past the last edge.
    EXPECT_EQ(bar->EntryAt(c.left + 52, c.top), 1);
    EXPECT_EQ(bar->EntryAt(c.left + 178, c.top), -1);

    YMenuBar empty(g.window.get(), "Empty");
    // Starting from 5 shows that an empty bar writes both zeros and does not just leave the
    // arguments alone.
    width = height = 5;
    empty.GetMinimalClientSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(YMenuBarTest, ClicksToggleOpenModeAndMovingSwitchesMenus)
{
    YMenuBar* bar = Make();
    Press(bar, 0);
    EXPECT_TRUE(bar->IsOpenMode());
    EXPECT_EQ(bar->GetHighlighted(), 0);
    ASSERT_TRUE(menus[0]->IsWindowVisible());
    // Under the entry.
    EXPECT_EQ(menus[0]->GetPosition().y, bar->GetTopWindow()->GetPosition().y +
                                             bar->GetOrigin().y + bar->GetEffectiveHeight());

    // No button is pressed here: in open mode, moving over another entry is enough to swap the
    // menus.
    const YPoint over = At(bar, 1);
    g.gui.backend->InjectMouseMove(g.Native(), over.x, over.y);
    g.Pump();
    EXPECT_EQ(bar->GetHighlighted(), 1);
    EXPECT_FALSE(menus[0]->IsWindowVisible());
    EXPECT_TRUE(menus[1]->IsWindowVisible());

    // Pressing the entry whose menu is open ends open mode, but the highlight stays because the
    // pointer is still there.
    Press(bar, 1);
    EXPECT_FALSE(bar->IsOpenMode());
    EXPECT_FALSE(menus[1]->IsWindowVisible());
    EXPECT_EQ(bar->GetHighlighted(), 1);
}

TEST_F(YMenuBarTest, KeysInTheMenusMoveAlongTheBarWithoutWrapping)
{
    YMenuBar* bar = Make();
    bar->SelectEntry(0);
    YSystemEvent enter;
    enter.kind = YSystemEvent::KeyDown;
    enter.key = kKeyEnter;
    // The event goes straight to the bar, so the test does not depend on which window has the
    // focus.
    bar->ProcessEvent(enter);
    g.Pump();
    ASSERT_TRUE(bar->IsOpenMode());
    ASSERT_TRUE(menus[0]->IsWindowVisible());

    g.KeyTo(menus[0], kKeyLeft);  // the first entry stays
    EXPECT_EQ(bar->GetHighlighted(), 0);
    EXPECT_TRUE(menus[0]->IsWindowVisible());
    g.KeyTo(menus[0], kKeyRight);
    EXPECT_EQ(bar->GetHighlighted(), 1);
    EXPECT_FALSE(menus[0]->IsWindowVisible());
    EXPECT_TRUE(menus[1]->IsWindowVisible());
    // A focus loss does not cancel a menu of the bar.
    EXPECT_TRUE(bar->IsOpenMode());

    // Escape ends the menu and keeps the highlight.
    g.KeyTo(menus[1], kKeyEscape);
    EXPECT_FALSE(bar->IsOpenMode());
    EXPECT_FALSE(menus[1]->IsWindowVisible());
    EXPECT_EQ(bar->GetHighlighted(), 1);
    // Neither changing menus nor Escape counts as a choice, so OnMenu has not been raised so far.
    EXPECT_TRUE(log.menus.empty());

    // A choice raises OnMenu once and clears the highlight.
    bar->ProcessEvent(enter);
    g.Pump();
    // Entry 1 kept its highlight through Escape, so the same Enter event opens its menu again
    // without another SelectEntry.
    ASSERT_TRUE(menus[1]->IsWindowVisible());
    g.KeyTo(menus[1], kKeyEnter);
    ASSERT_EQ(log.menus.size(), 1u);
    EXPECT_EQ(log.menus[0].bar, bar);
    EXPECT_EQ(log.menus[0].menu, menus[1]);
    // No arrow key was sent, yet Enter picks row 0: a menu opened by key starts on its first row.
    EXPECT_EQ(log.menus[0].item, menus[1]->GetItem(0));
    EXPECT_EQ(bar->GetHighlighted(), -1);
    EXPECT_FALSE(menus[1]->IsWindowVisible());
}

TEST_F(YMenuBarTest, AnEntryWithoutAMenuActsAsAButton)
{
    YMenuBar* bar = Make();
    Press(bar, 2);
    EXPECT_EQ(log.chosen, 1);
    ASSERT_EQ(log.menus.size(), 1u);
    EXPECT_EQ(log.menus[0].menu, nullptr);
    // With no menu there is no row to report, so the item is the entry itself. The item is passed
    // as a plain YObject because it can be either kind.
    EXPECT_EQ(log.menus[0].item, bar->GetEntry(2));
    EXPECT_FALSE(bar->IsOpenMode());
    EXPECT_EQ(bar->GetHighlighted(), -1);
}

TEST_F(YMenuBarTest, EntryAndMenuMayGoInEitherOrder)
{
    struct Case {
        const char* name;
        bool owned;
        bool menuFirst;
    };
    // Each link has to be cut from whichever side goes first. Running every combination matters
    // because a stale pointer shows up as a double delete in the owned cases and as a use after
    // delete in the others.
    const Case cases[] = {
        {"owned, menu first", true, true},
        {"owned, entry first", true, false},
        {"not owned, menu first", false, true},
        {"not owned, entry first", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = std::make_unique<YMenu>(g.window.get(), "Menu");
        auto entry = std::make_unique<YMenuBar::Item>(Box(10), menu.get(), c.owned, true);
        if (c.owned) {
            // The entry owns the menu now, so the unique_ptr must let go or both would delete it.
            YMenu* raw = menu.release();
            if (c.menuFirst) {
                // The menu's destructor has to clear the entry's link; otherwise the entry.reset()
                // below would delete it a second time.
                delete raw;
                EXPECT_EQ(entry->GetMenu(), nullptr);
            }
            entry.reset();  // deletes the menu when it still has it
        } else if (c.menuFirst) {
            menu.reset();
            EXPECT_EQ(entry->GetMenu(), nullptr);
            entry.reset();
        } else {
            entry.reset();
            menu.reset();  // must not touch the entry
        }
    }
}

TEST_F(YMenuBarTest, EntriesAndMenusFromXml)
{
    YMenuBar bar(g.window.get(), "Bar");
    bar.LoadFromXml(*YTreeXml(R"(<menubar>
        <item text="File"><item text="Open" id="1"/><item text="Quit" id="2"/></item>
        <item text="Help"/>
    </menubar>)"));
    ASSERT_EQ(bar.GetEntryCount(), 2);
    ASSERT_NE(bar.GetEntry(0)->GetMenu(), nullptr);
    EXPECT_EQ(bar.GetEntry(0)->GetMenu()->GetItemCount(), 2);
    // A menu built from nested items has no other owner, so the loader marks it as owned by its
    // entry.
    EXPECT_EQ(bar.GetEntry(0)->GetFlags(), YMenuBar::Item::kOwnsMenu | YMenuBar::Item::kEnabled);
    // An item without nested items gets no menu and so works as a button.
    EXPECT_EQ(bar.GetEntry(1)->GetMenu(), nullptr);
    EXPECT_EQ(bar.GetEntry(1)->GetContent()->GetText(bar.GetEntry(1)->GetContent()),
              YString("Help"));
}

} // namespace
