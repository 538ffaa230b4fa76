// The pick view as the game builds it: list pages and pager, row statuses and colours, the
// detail panel's buttons for items and perks, and the stat bars against the carried primary.
#include "armory_screen/item_panel.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "armory/armory_state.hpp"
#include "armory_screen/armory_look.hpp"
#include "armory_screen/armory_screen.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/perk_catalogue.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ui/node.hpp"
#include "eng/ui/text.hpp"
#include "profile/progression.hpp"
#include "support/screen_runner.hpp"

namespace quillmere::armory_screen {
namespace {

using armory::ArmoryAction;
using armory::ArmoryState;
using catalogue::SlotKind;
using testing::ScreenRunner;

// The tolerance of 1e-6 per channel absorbs rounding only, so two look colours that differ visibly
// never pass as the same.
bool same_colour(const eng::Color& a, const eng::Color& b) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a.value[i] - b.value[i]) > 1e-6f) return false;
  return a.space == b.space;
}

// The pick view of one slot at a player level, its tree built.
class Pick {
 public:
  // For an item slot, kind is a SlotKind; for a perk slot it is the tier counted from 0, so kind 2
  // lists perk rows 20 to 29. The item and the page are stored as given, and a caller who wants
  // the selected row on the listed page has to pass a matching pair.
  Pick(profile::Profile profile, bool perk_slot, std::uint8_t kind, std::uint64_t item,
       std::uint64_t page = 0)
      : runner(options(), std::move(profile)) {
    // The view opens with its own defaults first. Only then are slot, item and page overwritten,
    // so that entry cannot undo them, and dirty rebuilds the tree in the next frame.
    runner.step(3);
    ArmoryState& s = runner.resource<ArmoryState>();
    s.slot_is_perk = perk_slot;
    s.slot_kind = kind;
    s.selected_item = item;
    s.item_page = page;
    s.dirty = true;
    runner.step();
  }

  // Texts and colours, and the widths of white and coloured bar fills, in tree order.
  struct Node {
    // Empty for a bar fill, which is why the look-ups by text also test fill_percent.
    std::string text;
    eng::Color colour;
    float fill_percent = -1.0f;  // a bar fill's width; -1 for a text
  };
  std::vector<Node> tree() {
    std::vector<Node> out;
    eng::Query<eng::With<ArmoryRoot>> roots(runner.world(), {});
    for (auto [entity] : roots) collect(entity, out);
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Node& n : tree())
      if (n.fill_percent < 0.0f) out.push_back(n.text);
    return out;
  }
  bool shows(const std::string& text) {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The first match in tree order decides, so a name that stands in both the list and the detail
  // panel is judged by whichever was spawned first.
  eng::Color colour_of(const std::string& text) {
    for (const Node& n : tree())
      if (n.fill_percent < 0.0f && n.text == text) return n.colour;
    ADD_FAILURE() << "no text " << text;
    return {};
  }
  // The text right after `text`.
  std::string after(const std::string& text) {
    // Gives an empty string when the text is missing or is the last one. That is no failure in
    // itself; the caller's comparison with the expected text reports it.
    const auto all = texts();
    const auto at = std::find(all.begin(), all.end(), text);
    if (at == all.end() || at + 1 == all.end()) return "";
    return *(at + 1);
  }
  // Sorted by focus order and not by the order the query finds them, so the list rows come out
  // from top to bottom and the detail panel's buttons after them.
  std::vector<std::uint8_t> values_of(ArmoryAction kind) {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> by_order;
    eng::Query<const ui::MenuButton&> q(runner.world(), {});
    for (auto [entity, b] : q)
      if (b.argument.first == static_cast<std::uint8_t>(kind))
        by_order.emplace_back(b.order, b.argument.second);
    std::sort(by_order.begin(), by_order.end());
    std::vector<std::uint8_t> out;
    for (const auto& [order, value] : by_order) out.push_back(value);
    return out;
  }

  ScreenRunner runner;

 private:
  // Static because the constructor calls it to initialise runner, before the object is complete.
  static LaunchOptions options() {
    LaunchOptions o;
    o.armory = true;
    o.armory_view = "pick";
    return o;
  }
  void collect(eng::Entity e, std::vector<Node>& out) {
    eng::World& w = runner.world();
    // A text is recorded as a text even if it has a background. Other nodes count as bar fills
    // only if their width is a percentage, so a background with a fixed width is passed over.
    if (const eng::Text* t = w.get<eng::Text>(e)) {
      out.push_back(Node{t->value, w.get<eng::TextColor>(e)->color});
    } else if (const eng::BackgroundColor* b = w.get<eng::BackgroundColor>(e)) {
      const eng::Style* style = w.get<eng::Style>(e);
      if (style != nullptr && style->width.kind == eng::ValKind::Percent)
        out.push_back(Node{"", b->color, style->width.value});
    }
    if (const std::vector<eng::Entity>* children = w.children_of(e))
      for (eng::Entity c : *children) collect(c, out);
  }
};

profile::Profile at_level(std::uint32_t level) {
  profile::Profile p = profile::default_profile();
  p.xp = static_cast<std::uint32_t>(profile::xp_for_level(level));
  return p;
}

// Consecutive row numbers in the type a button's value has: rows(20, 3) gives 20, 21 and 22.
std::vector<std::uint8_t> rows(std::uint8_t from, std::uint8_t count) {
  std::vector<std::uint8_t> out;
  for (std::uint8_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(from + i));
  return out;
}

// Forty primaries need two pages, while 18 secondaries, 14 specials and the ten perks of a tier
// fit on one and get no pager. A page past the end is shown as stored, with no rows and the label
// "3 / 2".
TEST(ArmoryPickList, PagesOfTwentyWithAPagerOnlyForLongerLists) {
  struct Case {
    bool perk;
    std::uint8_t kind;
    std::uint64_t page;
    std::vector<std::uint8_t> rows;
    std::optional<std::string> pager;
  };
  const std::vector<Case> cases{
      {false, 0, 0, rows(0, 20), "  1 / 2  "},  {false, 0, 1, rows(20, 20), "  2 / 2  "},
      {false, 0, 2, {}, "  3 / 2  "},           {false, 1, 0, rows(0, 18), std::nullopt},
      {false, 2, 0, rows(0, 14), std::nullopt}, {true, 2, 0, rows(20, 10), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.perk << " " << int(c.kind) << " " << c.page);
    // Selects the first row of the page, or row 0 when the page is empty, so the detail panel has
    // an item to show in each case.
    const std::uint64_t item = c.rows.empty() ? 0 : c.rows.front();
    Pick p(at_level(1), c.perk, c.kind, item, c.page);
    std::vector<std::uint8_t> listed = p.values_of(ArmoryAction::PickRow);
    // The main button of the detail panel sends PickRow as well and comes last in focus order. It
    // is there even on an empty page, so the list always has an element to drop.
    listed.pop_back();  // the detail panel's main button
    EXPECT_EQ(listed, c.rows);
    EXPECT_EQ(p.values_of(ArmoryAction::PageItems).size(), c.pager ? 2u : 0u);
    if (c.pager) {
      EXPECT_TRUE(p.shows(*c.pager));
    }
  }
}

// The same item is shown twice, at level 1 and at its unlock level. Its name stays dim both times
// because it is not owned; only the status text and the main button's colour tell that it can now
// be bought.
TEST(ArmoryPickList, RowStatusAndNameColourFollowOwnershipSlotAndLevel) {
  const catalogue::PrimaryDef& kestrel = catalogue::primary_def(1);
  // Were the item open from level 1, the locked half of the test would have nothing to show.
  ASSERT_GT(kestrel.unlock_level, 1u);
  const std::string needs = fmt::format("Needs level {}", kestrel.unlock_level);
  const std::string klass(catalogue::weapon_class_name(kestrel));
  {
    Pick p(at_level(1), false, 0, 1);
    EXPECT_TRUE(same_colour(p.colour_of("Spitfire"), TEAL));
    EXPECT_EQ(p.after("Spitfire"), "Assault Rifle   Level 1");
    EXPECT_EQ(p.after(std::string(kestrel.name)), klass + "   " + needs);
    EXPECT_TRUE(same_colour(p.colour_of(std::string(kestrel.name)), DIM_GREY));
    const std::string button = fmt::format("{}  -  {} pts", needs, kestrel.price);
    EXPECT_TRUE(same_colour(p.colour_of(button), DIM_GREY));
    EXPECT_TRUE(p.values_of(ArmoryAction::OpenUpgrades).empty());
  }
  Pick p(at_level(kestrel.unlock_level), false, 0, 1);
  EXPECT_EQ(p.after(std::string(kestrel.name)),
            fmt::format("{}   Unlock: {} pts", klass, kestrel.price));
  EXPECT_TRUE(same_colour(p.colour_of(std::string(kestrel.name)), DIM_GREY));
  EXPECT_TRUE(
      same_colour(p.colour_of(fmt::format("Unlock and Equip  -  {} pts", kestrel.price)), GOLD));
}

TEST(ArmoryPickDetail, AnOwnedItemShowsItsMasteryAndUpgradesAndATokenOnlyUnlocksWhatIsNotOwned) {
  profile::Profile owned = at_level(1);
  owned.primaries["spitfire"].xp = 200;  // half way to mastery level 2
  owned.tokens = 1;
  // The profile is copied into each screen, so the two further panels below start from the same
  // experience and the same unspent token.
  Pick p(owned, false, 0, 0);
  EXPECT_TRUE(p.shows("Level 1 / 30   -   0 upgrade points"));
  EXPECT_TRUE(p.shows("Equipped"));
  EXPECT_TRUE(p.shows("Upgrades  -  0 fitted, 0 points"));
  EXPECT_TRUE(p.values_of(ArmoryAction::UseToken).empty());
  const auto mastery = p.tree();
  // The mastery bar is found by its colour, as the first gold fill in the tree. A step of 400
  // experience puts 200 at 50 percent.
  const auto bar = std::find_if(mastery.begin(), mastery.end(), [](const Pick::Node& n) {
    return n.fill_percent >= 0.0f && same_colour(n.colour, GOLD);
  });
  ASSERT_NE(bar, mastery.end());
  EXPECT_FLOAT_EQ(bar->fill_percent, 50.0f);

  // The token is the same as before; only the ownership differs, so the button's presence here
  // must come from that.
  Pick unowned(owned, false, 0, 1);
  EXPECT_EQ(unowned.values_of(ArmoryAction::UseToken).size(), 1u);
  EXPECT_TRUE(unowned.shows("Use Reforge token: unlock for good"));

  Pick secondary(owned, false, 1, 0);
  EXPECT_EQ(secondary.values_of(ArmoryAction::OpenUpgrades).size(), 1u);
  // A secondary has upgrades like a primary but no stat rows, and the absent "Damage" label stands
  // for all of them.
  EXPECT_FALSE(secondary.shows("Damage"));
}

// The viewed primary is compared with itself, so each row has a difference of 0 and must draw a
// white fill alone, as in 28 / 170 = 16.47 percent for damage.
TEST(ArmoryPickDetail, StatBarsOfTheCarriedPrimaryAreWhiteAtTheirShares) {
  Pick p(at_level(1), false, 0, 0);
  std::vector<float> white;
  bool coloured = false;
  const std::vector<Pick::Node> tree = p.tree();
  const auto damage = std::find_if(tree.begin(), tree.end(),
                                   [](const Pick::Node& n) { return n.text == "Damage"; });
  ASSERT_NE(damage, tree.end());
  // Starts at the "Damage" label so that the gold mastery fill earlier in the tree is not taken
  // for a coloured stat bar.
  for (auto it = damage; it != tree.end(); ++it) {
    if (it->fill_percent < 0.0f) continue;
    if (same_colour(it->colour, eng::Color::srgb(1.0f, 1.0f, 1.0f))) {
      white.push_back(it->fill_percent);
    } else {
      coloured = true;
    }
  }
  const std::vector<float> expected{16.470589f, 40.0f, 79.75f, 47.5f, 83.33333f, 75.0f};
  // One white fill for each of the six rows, asserted before the loop indexes both lists together.
  ASSERT_EQ(white.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(white[i], expected[i], 0.01f);
  EXPECT_FALSE(coloured);
}

// The Pro version is recorded as a second id, the perk's own with "+" at the end. The offer needs
// the plain id without that one, so it appears in the middle case only.
TEST(ArmoryPickDetail, APerkOffersItsProVersionOnlyOnceOwned) {
  const catalogue::PerkDef& perk = catalogue::perk_def(0);
  const std::string pro_button =
      fmt::format("Unlock Pro: {} points (level {})", perk.pro_price, perk.pro_level);
  struct Case {
    std::vector<std::string> owned;
    std::string status;
    bool pro_button;
    bool pro_unlocked;
  };
  const std::string id(perk.id);
  const std::vector<Case> cases{
      {{}, "", false, false},
      {{id}, "Owned", true, false},
      {{id, id + "+"}, "Pro", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    profile::Profile prof = at_level(30);
    prof.perks_owned = c.owned;
    // Empties the perk positions of the first loadout, so the status tells of ownership and not of
    // a perk being carried.
    prof.loadouts[0].perks = {"", "", ""};
    Pick p(prof, true, 0, 0);
    EXPECT_TRUE(p.shows(std::string(perk.name)));
    EXPECT_TRUE(p.shows("Tier I"));
    // An empty status in the table means that the text after the name is not checked, as the perk
    // is not owned in that case.
    if (!c.status.empty()) {
      EXPECT_EQ(p.after(std::string(perk.name)), c.status);
    }
    EXPECT_EQ(p.shows(pro_button), c.pro_button);
    EXPECT_EQ(p.values_of(ArmoryAction::BuyPro).size(), c.pro_button ? 1u : 0u);
    EXPECT_EQ(p.shows("Pro unlocked"), c.pro_unlocked);
  }
}

}  // namespace
}  // namespace quillmere::armory_screen
