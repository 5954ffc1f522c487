// The education and work-experience lists and their forms, against the demo backend: both
// kinds run through the same cases.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <ostream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQAddEduController.h"
#include "Classes/Resume/KQAddExperienceController.h"
#include "Classes/Resume/KQChoosePositionController.h"
#include "Classes/Resume/KQEduTableViewController.h"
#include "Classes/Resume/KQWorkExperienceController.h"
#include "platform/base/Date.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "sandbox/BackendServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::AccountScreensTest;

// What tells the two kinds apart, as the tests see them.
struct Kind {
    // Serves as the last part of each generated test name and as what PrintTo writes, so it must
    // stay a plain word and differ between kinds.
    std::string name;
    // Identifier that openList() looks up in KQResumeEntryList::kStoryboard; the scene exists only
    // once SetUp has registered it.
    std::string listScene;
    // The four actions are the keys by which the tests wait for, count, hold and replace the
    // backend's answers, under "MemberContacts" wherever a handler is set.
    std::string loadAction;
    std::string deleteAction;
    std::string addAction;
    std::string updateAction;
    std::string listTitle;
    std::string addTitle;
    std::string editTitle;
    // The two required rows after the dates.
    std::array<std::string, 2> outlets;
    // Start, end, the two rows, the description.
    std::array<std::string, 5> headers;
    // The exact HUD text expected when a save is tried with a required row empty.
    std::string incomplete;
    // The demo seeker's entries.
    int demoEntries;
    // The first text row's label of a cell, as the list shows the first entry.
    std::function<std::vector<std::string>(const ui::TableViewCell&)> cellTexts;
    // The entries' IDs in list order. It hides the concrete controller, since the two kinds are
    // read through different dataArr() element types.
    std::function<std::vector<std::string>(const ui::ViewController&)> ids;
};

// The cast is to a reference, so a screen of the wrong kind throws instead of yielding an empty
// list. An entry without an ID gives "" and keeps its place, so that index n here is still row n
// of the data.
template <class List>
std::vector<std::string> idsOf(const ui::ViewController& screen) {
    std::vector<std::string> ids;
    for (const auto& entry : dynamic_cast<const List&>(screen).dataArr()) ids.push_back(entry->ID.value_or(""));
    return ids;
}

// The values are matched to Kind's members by position alone; a member added or moved there has to
// be added or moved here and in kWork too, or neighbouring strings silently change roles.
const Kind kEducation{
    "Education",
    KQEduTableViewController::kScene,
    "GetVictoryEducation",
    "DeleteVictoryEducation",
    "AddVictoryEducation",
    "UpdateVictoryEducation",
    "教育背景",
    "新增教育背景",
    "编辑教育背景",
    {"school", "profession"},
    {"StartTime", "EndTime", "EducationalInstitutions", "Specialty", "SpecialtyDesc"},
    "教育背景未填写完整",
    2,
    [](const ui::TableViewCell& cell) {
        // The tests rely on this order: the dates come first, the label holding the first required
        // row second, the description last.
        const auto& row = dynamic_cast<const KQEduTableViewCell&>(cell);
        return std::vector<std::string>{row.startStopTime()->text(), row.schoolName()->text(),
                                        row.specialty()->text(), row.specialtyDesc()->text()};
    },
    idsOf<KQEduTableViewController>,
};

// "position" as the second outlet is more than a name: fillSecondRow compares against it to decide
// that the row is chosen and not typed.
const Kind kWork{
    "Work",
    KQWorkExperienceController::kScene,
    "GetVictoryWorkExperience",
    "DeleteVictoryWorkExperience",
    "AddVictoryWorkExperience",
    "UpdateVictoryWorkExperience",
    "工作经验",
    "新增工作经验",
    "编辑工作经验",
    {"name", "position"},
    {"StartTime", "EndTime", "ExperienceCompany", "Position", "ExperienceContent"},
    "工作经验未填写完整",
    3,
    [](const ui::TableViewCell& cell) {
        // Only three texts, because company and position share one label. That is why the edit
        // test looks for the new name inside texts[1] and does not ask for equality.
        const auto& row = dynamic_cast<const KQWorkExperienceCellTableViewCell&>(cell);
        return std::vector<std::string>{row.startStopTime()->text(), row.companyPosition()->text(),
                                        row.workContent()->text()};
    },
    idsOf<KQWorkExperienceController>,
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Kind's namespace; without
// it a failure would print the parameter as raw bytes.
void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

// The parse result is dereferenced unchecked, so text must be a real date in this format, day
// included: a month is written "2014-03-01", not "2014-03".
base::Date day(const std::string& text) {
    return *base::dates::parse(text, "yyyy-MM-dd");
}

// Each TEST_P on this fixture runs once for every Kind it is instantiated with. The helpers read
// everything that differs from kind(), so a test body names neither education nor work.
class KQResumeEntryScreensTest : public AccountScreensTest, public ::testing::WithParamInterface<Kind> {
  protected:
    // The base goes first because the rest builds on it. Both kinds' scenes are registered
    // whichever is under test, and the sign-in provides the account whose userId and userPwd the
    // requests carry.
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQEduTableViewController::registerScenes();
        KQWorkExperienceController::registerScenes();
        signInAsSeeker();
    }
    void TearDown() override {
        // Deletes answered after the test must not land on a list that is gone.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        // The base is torn down last, once no transfer is under way, so that late answers still
        // find the screens they belong to.
        AccountScreensTest::TearDown();
    }

    const Kind& kind() const { return GetParam(); }

    // What the resume overview does: makes the scene by name and pushes it.
    std::shared_ptr<KQResumeEntryList> openList() {
        // Either step may give null, a missing board or a scene that is no KQResumeEntryList. The
        // helper reports that with EXPECT, since ASSERT cannot be used in a function that returns
        // a value; callers therefore check for null themselves.
        auto board = ui::Storyboard::storyboardWithName(KQResumeEntryList::kStoryboard);
        auto list = std::dynamic_pointer_cast<KQResumeEntryList>(
            board ? board->instantiateViewControllerWithIdentifier(kind().listScene) : nullptr);
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        // Showing the list is what starts its first load. The wait below expects load number 1, so
        // a test that opens a second list calls clearRequests() beforehand.
        show(list);
        EXPECT_TRUE(waitForLoad(1));
        return list;
    }
    // count is the total of load requests so far, not how many more to expect: a test that opened
    // the list and came back once passes 2. The request's arrival is not enough, as the rows
    // change only when the answer has landed.
    bool waitForLoad(size_t count) {
        return waitForRequest(kind().loadAction, count) && allAnswersLanded();
    }
    // Asks the table, while ids() asks the data behind it. Tests that compare both would notice
    // the two drifting apart.
    int rows(const std::shared_ptr<KQResumeEntryList>& list) { return list->tableView()->numberOfRowsInSection(0); }
    std::vector<std::string> ids(const std::shared_ptr<KQResumeEntryList>& list) { return kind().ids(*list); }

    // Null when the screen on top is not an entry form, for example when a tap opened nothing.
    std::shared_ptr<KQResumeEntryForm> topForm() {
        return std::dynamic_pointer_cast<KQResumeEntryForm>(driver.navigationController()->topViewController());
    }
    std::shared_ptr<KQResumeEntryForm> openAddForm() {
        // The list's reload at its appearance runs under the busy HUD.
        EXPECT_TRUE(allAnswersLanded());
        // The settle after the tap lets the push finish; before that topForm() could still see the
        // list on top.
        EXPECT_TRUE(tap("add"));
        driver.settle();
        auto form = topForm();
        EXPECT_NE(form, nullptr);
        return form;
    }
    // row indexes the list as it is shown now, so the wait for outstanding answers also keeps a
    // reload from changing what that row holds.
    std::shared_ptr<KQResumeEntryForm> openEditForm(const std::shared_ptr<KQResumeEntryList>& list, int row) {
        EXPECT_TRUE(allAnswersLanded());
        EXPECT_TRUE(driver.selectRow(list->tableView(), 0, row));
        driver.settle();
        auto form = topForm();
        EXPECT_NE(form, nullptr);
        return form;
    }

    // Selects the month row and commits the picker on date.
    void pickMonth(const std::shared_ptr<KQResumeEntryForm>& form, int row, base::Date date) {
        // Row 0 is the start month and row 1 the end month. A failed ASSERT leaves only this
        // helper, not the calling test, which then goes on with the field unset.
        ASSERT_TRUE(driver.selectRow(form->tableView(), 0, row));
        driver.settle();
        auto picker = std::dynamic_pointer_cast<KKDateTimePicker>(driver.findByClassName("KKDateTimePicker", true));
        ASSERT_NE(picker, nullptr);
        picker->picker->setDate(date.secondsSince1970);
        // Toolbar item 4 is the one that commits; item 0 is the cancel button, as the month picker
        // test uses it.
        ASSERT_TRUE(driver.tap(picker->toolbar()->viewForItem(4)));
        driver.settle();
    }
    // The second required row: typed, or (work) chosen as the position-class chooser does:
    // it covers the form, writes, and returns to it.
    void fillSecondRow(const std::shared_ptr<KQResumeEntryForm>& form, const std::string& text) {
        // Education's second row, "profession", is an ordinary text input, so typing is enough
        // there.
        if (kind().outlets[1] != "position") {
            type(kind().outlets[1], text);
            return;
        }
        auto navigation = driver.navigationController();
        // A blank controller stands in for the chooser, so the form goes through being covered and
        // uncovered. The value is written while it is covered and has to appear in the row on
        // return.
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        // The add form keeps the position in a property of its own, the edit form in its model, so
        // the cast that matches decides where the text goes.
        if (auto add = std::dynamic_pointer_cast<KQAddExperienceController>(form)) add->setPositionName(text);
        if (auto edit = std::dynamic_pointer_cast<KQEditWorkExperienceController>(form)) edit->model()->Position = text;
        navigation->popViewControllerAnimated(false);
        driver.settle();
    }
    void fillAll(const std::shared_ptr<KQResumeEntryForm>& form) {
        // The start is later than the end on purpose: tests that save this form also prove that
        // the order of the two months is not checked.
        pickMonth(form, 0, day("2014-03-17"));
        pickMonth(form, 1, day("2012-07-02"));
        type(kind().outlets[0], "翠华珠宝");
        fillSecondRow(form, "宝石鉴定");
        type("describeText", "第一行\n第二行");
    }
    // Keeps the order in which the headers arrived and drops those that request.has() does not
    // know. Comparing the result with a full vector therefore checks the set and the sequence at
    // once; an extra or swapped parameter fails.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.rawHeaders)
            if (request.has(name)) names.push_back(name);
        return names;
    }
    bool waitForPop(const std::shared_ptr<KQResumeEntryList>& list, double limit = kqx::testing::kCrossThreadLimit) {
        // Each poll settles the driver a little, so that navigation can advance while waiting. The
        // comparison is by identity: another list of the same kind on top does not count as the
        // pop.
        return waitFor([&] {
            driver.settle(0.1);
            return driver.navigationController()->topViewController() == list;
        }, limit);
    }
};

TEST_P(KQResumeEntryScreensTest, TheListShowsTheSeekersEntriesAndEditToggles) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), kind().listTitle);
    ASSERT_EQ(rows(list), kind().demoEntries);
    auto request = backend->lastRequest(kind().loadAction);
    ASSERT_TRUE(request);
    // A load carries nothing but the two account parameters, in this order.
    EXPECT_EQ(headerNames(*request), (std::vector<std::string>{"userId", "userPwd"}));

    auto texts = kind().cellTexts(*list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_FALSE(texts.empty());
    // Only a hyphen is asked of the date label, so the check does not depend on which months the
    // demo entries hold.
    EXPECT_NE(texts[0].find('-'), std::string::npos) << texts[0];
    // rfind with position 0 is a starts-with test. Both kinds' prefixes are accepted, since the
    // last text is the description in either cell.
    EXPECT_TRUE(texts.back().rfind("专业描述：", 0) == 0 || texts.back().rfind("工作内容：", 0) == 0) << texts.back();

    // Fetched once and kept: the later checks require edit() to retitle this same item, and a
    // replacement put in the bar would leave "编辑" on the old one.
    auto item = list->navigationItem().rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, "编辑");
    list->edit();
    EXPECT_EQ(item->title, "完成");
    EXPECT_TRUE(list->tableView()->isEditing());
    list->edit();
    EXPECT_EQ(item->title, "编辑");
    EXPECT_FALSE(list->tableView()->isEditing());
}

TEST_P(KQResumeEntryScreensTest, ALostLoadCoversTheListAndTheNextAnswerShowsWhatItHoldsWhateverItsStatus) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    // Covering the list and uncovering it makes it load again. The argument is the running total
    // of loads, hence 2, 3 and 4 in the steps below.
    auto reappear = [&](size_t loads) {
        driver.navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        driver.navigationController()->popViewControllerAnimated(false);
        return waitForLoad(loads);
    };
    failToAnswer("MemberContacts", kind().loadAction);
    ASSERT_TRUE(reappear(2));
    EXPECT_NE(driver.findByClassName("NoNetWorkView", true), nullptr);
    // The lost load covers the list but does not empty it; the rows of the last good answer are
    // still there underneath.
    EXPECT_EQ(rows(list), kind().demoEntries);

    // A refusal that still carries a list: the list is what it holds.
    backend->handle("MemberContacts", kind().loadAction, [](const sandbox::BackendRequest&) {
        // Status "0" marks the refusal. The entry has only an ID and a start month, so the list
        // must also cope with the other members being absent.
        return sandbox::envelope("0", "", nlohmann::json::array({{{"ID", "77"}, {"StartTime", "2001-09"}}}));
    });
    ASSERT_TRUE(reappear(3));
    EXPECT_EQ(driver.findByClassName("NoNetWorkView", true), nullptr);
    EXPECT_EQ(ids(list), std::vector<std::string>{"77"});

    // No list at all: an empty one, the "编辑" button still there.
    backend->handle("MemberContacts", kind().loadAction,
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
    // Status "1" without data replaces the single row of the step before with none, which shows
    // that a missing list is taken as empty and not as "keep what is there".
    ASSERT_TRUE(reappear(4));
    EXPECT_EQ(rows(list), 0);
    EXPECT_EQ(list->navigationItem().rightBarButtonItem()->title, "编辑");
}

TEST_P(KQResumeEntryScreensTest, ADeleteSendsTheEntrysIdAndTheEntryStaysGone) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    // Taken before the swipe, as the row's ID can no longer be read from the list afterwards.
    const auto before = ids(list);
    ASSERT_EQ(before.size(), size_t(kind().demoEntries));
    ASSERT_TRUE(driver.swipeToDelete(list->tableView(), 0, 0));
    // Checked without waiting for any answer: the row goes at the swipe, and the request follows.
    EXPECT_EQ(rows(list), kind().demoEntries - 1);
    ASSERT_TRUE(waitForRequest(kind().deleteAction));
    auto request = backend->lastRequest(kind().deleteAction);
    EXPECT_EQ(headerNames(*request), (std::vector<std::string>{"userId", "userPwd", "ID"}));
    EXPECT_EQ(request->valueOr("ID"), before[0]);
    // The delete has to be finished before the list reappears; otherwise the reload could be
    // answered first and still contain the entry.
    ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));

    // Back at the list: the backend's state, without the entry.
    driver.navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    driver.navigationController()->popViewControllerAnimated(false);
    ASSERT_TRUE(waitForLoad(2));
    // Everything but the first, in the old order. With three entries A, B, C this expects B, C.
    EXPECT_EQ(ids(list), std::vector<std::string>(before.begin() + 1, before.end()));
}

// Regression: a delete the backend refused or never received used to look done.
TEST_P(KQResumeEntryScreensTest, ADeleteThatDidNotHappenPutsTheRowBackAndSaysWhy) {
    struct Case {
        std::string answer;
        std::string shown;
    };
    // A refusal with a message shows that message; one with an empty message and an unanswered
    // request both fall back to the general network text.
    for (const Case& c : {Case{"refuse", "条目不存在"}, Case{"refuse-silently", KQProgressHUD::kNotNetWorkText},
                          Case{"offline", KQProgressHUD::kNotNetWorkText}}) {
        SCOPED_TRACE(c.answer);
        auto list = openList();
        ASSERT_NE(list, nullptr);
        const auto before = ids(list);
        if (c.answer == "refuse") refuse("MemberContacts", kind().deleteAction, "条目不存在");
        if (c.answer == "refuse-silently") refuse("MemberContacts", kind().deleteAction, "");
        if (c.answer == "offline") failToAnswer("MemberContacts", kind().deleteAction);
        // The answer waits until the row has been seen gone: a fast failure would otherwise put
        // it back before the look.
        const std::string deleteAction = kind().deleteAction;
        // The action is captured by value, since the backend keeps the predicate after this
        // statement and calls it for later requests.
        backend->holdAnswers([deleteAction](const sandbox::BackendRequest& r) { return r.action == deleteAction; });
        // Row 1 and not row 0, so that putting the entry back at the top would be noticed. Among
        // work's three entries it is the middle one, where appending it would be noticed too.
        ASSERT_TRUE(driver.swipeToDelete(list->tableView(), 0, 1));
        EXPECT_EQ(rows(list), kind().demoEntries - 1);
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        backend->releaseHeld();
        EXPECT_TRUE(waitForHud(c.shown));
        EXPECT_EQ(ids(list), before);
        EXPECT_EQ(rows(list), kind().demoEntries);
        // Sets the request count back, so that the next round's openList() waits for its own first
        // load and is not satisfied by this round's.
        backend->clearRequests();
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        // Gives the message time to go: the last two cases expect the same text, and a leftover
        // would satisfy the later one.
        driver.settle(2);
    }
}

TEST_P(KQResumeEntryScreensTest, TwoFailedDeletesPutTheirRowsBackInTheirOrder) {
    // The first two entries are deleted one after the other, both refusals held; then one
    // refusal is let go, and once its row is back, the other.
    for (size_t first : {0u, 1u}) {
        SCOPED_TRACE(first == 0 ? "the first's refusal comes first" : "the second's refusal comes first");
        auto list = openList();
        ASSERT_NE(list, nullptr);
        const auto before = ids(list);
        ASSERT_GE(before.size(), 2u);
        refuse("MemberContacts", kind().deleteAction, "条目不存在");
        const std::string deleteAction = kind().deleteAction;
        backend->holdAnswers([deleteAction](const sandbox::BackendRequest& r) { return r.action == deleteAction; });
        // Both swipes aim at row 0, because after the first one the second entry has moved up into
        // that place.
        ASSERT_TRUE(driver.swipeToDelete(list->tableView(), 0, 0));
        ASSERT_TRUE(driver.swipeToDelete(list->tableView(), 0, 0));
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
        EXPECT_EQ(rows(list), kind().demoEntries - 2);
        // With first = 1 this runs 1, then 0. For entries A, B, C only C is left after the swipes;
        // B's refusal gives B, C and A's then gives A, B, C. Putting a row back at its old index
        // alone is not enough to reason about, as that index may lie beyond the shortened list.
        for (size_t entry : {first, 1 - first}) {
            const std::string id = before[entry];
            const int shown = rows(list);
            // Picks one of the two held deletes by the ID it carries and requires that exactly one
            // matched.
            ASSERT_EQ(backend->releaseHeld([id](const sandbox::BackendRequest& r) { return r.value("ID") == id; }),
                      1u);
            // Waiting for this row before the next release is what fixes the order in which the
            // refusals reach the list.
            ASSERT_TRUE(waitFor([&] { return rows(list) == shown + 1; }));
        }
        EXPECT_EQ(ids(list), before);
        backend->releaseHeld();
        ASSERT_TRUE(allAnswersLanded());
        // The refusal set above would otherwise stay in place for the next round's backend.
        answerAsDemo();
        backend->clearRequests();
    }
}

TEST_P(KQResumeEntryScreensTest, AReloadBeforeARefusedDeleteAnswersWins) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    const auto before = ids(list);
    // A plain-text 503 has no envelope and so no message to quote, which is why the general
    // network text is expected below. As this handler replaces the demo one, the entry is never
    // removed from the backend.
    backend->handleRaw("MemberContacts", kind().deleteAction, [](const sandbox::BackendRequest&) {
        return sandbox::RawAnswer{503, "unavailable", "text/plain"};
    });
    // The refusal waits until the reload has answered, however slow the machine.
    const std::string deleteAction = kind().deleteAction;
    backend->holdAnswers([deleteAction](const sandbox::BackendRequest& r) { return r.action == deleteAction; });
    ASSERT_TRUE(driver.swipeToDelete(list->tableView(), 0, 0));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    // Called directly, so that the reload starts while the delete is still held.
    list->getData();
    ASSERT_TRUE(waitForRequest(kind().loadAction, 2));
    // The full count can only come from the reload, because the delete's answer has not been
    // released yet.
    ASSERT_TRUE(waitFor([&] { return rows(list) == kind().demoEntries; }));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // Seeing the message proves that the failure was handled; without this the unchanged list
    // below could just mean that it had not arrived.
    ASSERT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    // The reload showed the entry (the backend kept it); the failure adds no second copy.
    EXPECT_EQ(ids(list), before);
    EXPECT_EQ(rows(list), kind().demoEntries);
}

// A list left before its answers: the load's busy view still goes, a refused delete says
// nothing to the screen that shows by then.
TEST_P(KQResumeEntryScreensTest, AnswersForAListThatIsGoneEndTheBusyViewAndShowNothing) {
    // Counts the busy views wherever they are, not only on the list, so one left behind after the
    // screen change is still found.
    const auto busy = [&] { return driver.findAllByClassName("LoadingView").size(); };
    auto list = openList();
    ASSERT_NE(list, nullptr);
    refuse("MemberContacts", kind().deleteAction, "条目不存在");
    const std::string loadAction = kind().loadAction;
    const std::string deleteAction = kind().deleteAction;
    backend->holdAnswers([loadAction, deleteAction](const sandbox::BackendRequest& r) {
        return r.action == loadAction || r.action == deleteAction;
    });
    ASSERT_TRUE(driver.swipeToDelete(list->tableView(), 0, 0));
    // Starts a second load, so that two answers are outstanding when the list goes: the delete's
    // and this one's.
    list->getData();
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));
    // Two requests are held but only one busy view shows.
    EXPECT_EQ(busy(), 1u);

    // Takes the list off the screen, which leaves the test's own pointer to be dropped next.
    show(std::make_shared<ui::ViewController>());
    driver.settle();
    std::weak_ptr<KQResumeEntryList> gone = list;
    list.reset();
    // Expiry while both answers are still held shows that neither pending request keeps the list
    // alive. If it did, the rest of the test would exercise a living list.
    ASSERT_TRUE(gone.expired());
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(busy(), 0u);
    EXPECT_TRUE(driver.hudTexts().empty());
}

TEST_P(KQResumeEntryScreensTest, TheAddFormSendsTheFiveTextsInOrderAndTheListShowsTheNewEntry) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    auto form = openAddForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), kind().addTitle);
    fillAll(form);
    // A day picked in any month is kept as its month; an end before the start goes as it is.
    EXPECT_EQ(form->startTime()->text(), "2014-03");
    EXPECT_EQ(form->endTime()->text(), "2012-07");
    // A second press while the first save runs sends nothing more.
    form->save();
    // The count is checked only after the pop, when a second request would have had its chance to
    // be sent.
    form->save();
    ASSERT_TRUE(waitForPop(list));
    EXPECT_EQ(requestCount(kind().addAction), 1u);
    auto request = backend->lastRequest(kind().addAction);
    ASSERT_TRUE(request);
    // The account parameters come first, then the kind's five headers in the order of
    // Kind::headers. For education that is userId, userPwd, StartTime, EndTime,
    // EducationalInstitutions, Specialty, SpecialtyDesc.
    std::vector<std::string> expected{"userId", "userPwd"};
    expected.insert(expected.end(), kind().headers.begin(), kind().headers.end());
    EXPECT_EQ(headerNames(*request), expected);
    EXPECT_EQ(request->valueOr(kind().headers[0]), "2014-03");
    EXPECT_EQ(request->valueOr(kind().headers[1]), "2012-07");
    EXPECT_EQ(request->valueOr(kind().headers[2]), "翠华珠宝");
    EXPECT_EQ(request->valueOr(kind().headers[3]), "宝石鉴定");
    // Line breaks travel in the request form's escape.
    EXPECT_EQ(*rawHeader(*request, kind().headers[4]), Des::encryp("第一行\n第二行"));
    ASSERT_TRUE(waitForLoad(2));
    // The new entry comes from the reload on return, so the demo backend really stored it:
    // education goes from 2 to 3, work from 3 to 4.
    EXPECT_EQ(rows(list), kind().demoEntries + 1);
}

TEST_P(KQResumeEntryScreensTest, TheEditFormShowsTheRowsEntryAndSendsItsIdThird) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    const auto before = ids(list);
    // The second row, so that a form always filled from the first entry would send the wrong ID
    // and fail.
    auto form = openEditForm(list, 1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), kind().editTitle);
    EXPECT_FALSE(form->startTime()->text().empty());
    EXPECT_FALSE(form->rowField(0)->text().empty());
    // Only this row is touched; the dates and the other texts go out as the form was filled from
    // the entry.
    type(kind().outlets[0], "新名称");
    form->save();
    ASSERT_TRUE(waitForPop(list));
    auto request = backend->lastRequest(kind().updateAction);
    ASSERT_TRUE(request);
    // ID goes between the account parameters and the five texts; an add has no such header.
    std::vector<std::string> expected{"userId", "userPwd", "ID"};
    expected.insert(expected.end(), kind().headers.begin(), kind().headers.end());
    EXPECT_EQ(headerNames(*request), expected);
    EXPECT_EQ(request->valueOr("ID"), before[1]);
    EXPECT_EQ(request->valueOr(kind().headers[2]), "新名称");
    ASSERT_TRUE(waitForLoad(2));
    // The edited entry is looked for in row 1 again, so the update must also have kept its place
    // in the list.
    auto texts = kind().cellTexts(*list->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_NE(texts[1].find("新名称"), std::string::npos) << texts[1];
}

TEST_P(KQResumeEntryScreensTest, EachRequiredRowLeftEmptyStopsTheSaveWithTheMessage) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    for (int empty = 0; empty < 4; ++empty) {
        SCOPED_TRACE(empty);
        auto form = openAddForm();
        ASSERT_NE(form, nullptr);
        // Everything is filled first and one row emptied afterwards, so that nothing but that row
        // can stop the save.
        fillAll(form);
        if (empty == 0) form->startTime()->setText("");
        if (empty == 1) form->endTime()->setText("");
        // Values 2 and 3 map to rowField(0) and rowField(1), the required rows after the two
        // dates.
        if (empty >= 2) form->rowField(static_cast<size_t>(empty - 2))->setText("");
        form->save();
        // Checked without waiting, because the message comes from the form's own check and not
        // from an answer.
        EXPECT_TRUE(hudShows(kind().incomplete));
        driver.settle(2);
        // Holds in every round without clearing the requests, since none of the four saves may
        // send anything.
        EXPECT_EQ(requestCount(kind().addAction), 0u);
        EXPECT_EQ(driver.navigationController()->topViewController(), form);
        // Leaving with a required row empty asks nothing.
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
        EXPECT_EQ(driver.topmostAlertView(), nullptr);
        EXPECT_EQ(driver.navigationController()->topViewController(), list);
    }
    // The description alone may stay empty.
    auto form = openAddForm();
    fillAll(form);
    form->describeText()->setText("");
    form->save();
    ASSERT_TRUE(waitForPop(list));
    // The fallback "absent" tells an empty description that was sent from a header that was left
    // out; the latter would fail here.
    EXPECT_EQ(backend->lastRequest(kind().addAction)->valueOr(kind().headers[4], "absent"), "");
}

TEST_P(KQResumeEntryScreensTest, TheMonthPickerStartsAtTheFieldsMonthOrAtItsOwnDefault) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    auto form = openAddForm();
    ASSERT_NE(form, nullptr);
    auto pickerShown = [&] {
        return std::dynamic_pointer_cast<KKDateTimePicker>(driver.findByClassName("KKDateTimePicker", true));
    };
    ASSERT_TRUE(driver.selectRow(form->tableView(), 0, 0));
    driver.settle();
    auto picker = pickerShown();
    ASSERT_NE(picker, nullptr);
    // With an empty field the picker stands at the present moment. The 60 seconds allow for the
    // time that passes between opening it and this line.
    EXPECT_NEAR(picker->picker->date(), base::Date::now().secondsSince1970, 60);
    ASSERT_TRUE(driver.tap(picker->toolbar()->viewForItem(0)));  // "取消" writes nothing
    driver.settle();
    EXPECT_EQ(form->startTime()->text(), "");

    form->endTime()->setText("2014-03");
    ASSERT_TRUE(driver.selectRow(form->tableView(), 0, 1));
    driver.settle();
    picker = pickerShown();
    ASSERT_NE(picker, nullptr);
    // "2014-03" has no day, so the picker opens on the first of that month. No clock is involved
    // here, hence the exact comparison.
    EXPECT_EQ(picker->picker->date(), day("2014-03-01").secondsSince1970);
}

TEST_P(KQResumeEntryScreensTest, LeavingAFilledFormAsksAndEachAnswerDoesWhatItSays) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    // The order matters: requests are not cleared between rounds, so "不保存" has to be checked at
    // zero before "保存" brings the count to one.
    for (const std::string answer : {"不保存", "保存"}) {
        SCOPED_TRACE(answer);
        auto form = openAddForm();
        ASSERT_NE(form, nullptr);
        pickMonth(form, 0, day("2014-03-17"));
        pickMonth(form, 1, day("2015-03-17"));
        // Only the dates: leaving asks nothing.
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
        EXPECT_EQ(driver.topmostAlertView(), nullptr);
        ASSERT_EQ(driver.navigationController()->topViewController(), list);

        // The earlier form was popped with its dates, so this is a new one and has to be filled
        // from the start.
        form = openAddForm();
        fillAll(form);
        ASSERT_TRUE(driver.tapBack());
        driver.settle();
        ASSERT_NE(driver.topmostAlertView(), nullptr);
        EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"不保存", "保存"}));
        ASSERT_TRUE(driver.pressAlertButton(answer));
        ASSERT_TRUE(waitForPop(list));
        EXPECT_EQ(requestCount(kind().addAction), answer == "保存" ? 1u : 0u);
    }
    // An entry already complete asks even when nothing changed.
    ASSERT_TRUE(allAnswersLanded());
    // The preceding wait lets the list's reload after the saved entry finish, so that row 0 is
    // stable when it is selected.
    auto form = openEditForm(list, 0);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(driver.tapBack());
    driver.settle();
    EXPECT_NE(driver.topmostAlertView(), nullptr);
    ASSERT_TRUE(driver.pressAlertButton("不保存"));
    EXPECT_TRUE(waitForPop(list));
}

// Regression: a refused save used to pop as if it had been taken.
TEST_P(KQResumeEntryScreensTest, ARefusedOrLostSaveKeepsTheFormWithEverythingTyped) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    struct Case {
        std::string answer;
        std::string shown;
        bool editing;
    };
    for (const Case& c : {Case{"refuse", "资料不完整", false}, Case{"refuse-silently", KQProgressHUD::kNotNetWorkText, false},
                          Case{"offline", KQProgressHUD::kNotNetWorkText, false}, Case{"refuse", "资料不完整", true}}) {
        SCOPED_TRACE(c.answer + (c.editing ? " edit" : " add"));
        // The failure is set on the action this round will use, before the form opens, so the
        // first save meets it.
        const std::string action = c.editing ? kind().updateAction : kind().addAction;
        if (c.answer == "refuse") refuse("MemberContacts", action, "资料不完整");
        if (c.answer == "refuse-silently") refuse("MemberContacts", action, "");
        if (c.answer == "offline") failToAnswer("MemberContacts", action);
        auto form = c.editing ? openEditForm(list, 0) : openAddForm();
        ASSERT_NE(form, nullptr);
        fillAll(form);
        form->save();
        ASSERT_TRUE(waitForHud(c.shown));
        // Leaves time for a mistaken pop to happen before the form is looked for on top.
        driver.settle(2);
        EXPECT_EQ(driver.navigationController()->topViewController(), form);
        EXPECT_EQ(form->startTime()->text(), "2014-03");
        EXPECT_EQ(form->rowField(0)->text(), "翠华珠宝");
        EXPECT_EQ(form->rowField(1)->text(), "宝石鉴定");
        EXPECT_EQ(form->describeText()->text(), "第一行\n第二行");
        // Once the backend takes it, the form goes.
        backend->clearRequests();
        // Answers success without storing anything, so the entries in the demo backend do not grow
        // from round to round.
        backend->handle("MemberContacts", action,
                        [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "ok"); });
        // The same form is saved again. As a press during a running save is ignored, this also
        // shows that a failed save ends that state; otherwise no request would go out and the pop
        // would not come.
        form->save();
        ASSERT_TRUE(waitForPop(list));
    }
}

TEST_P(KQResumeEntryScreensTest, RowIconsLightWhileTheirInputHoldsText) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    auto form = openAddForm();
    ASSERT_NE(form, nullptr);
    // Takes the first image view beside the input under the same parent as the row's icon. A row
    // without one reads as unlit, so the checks for true below also prove that the icons are
    // found.
    auto lit = [](const std::shared_ptr<ui::View>& input) {
        for (const auto& sibling : input->superview()->subviews())
            if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(sibling)) return icon->isHighlighted();
        return false;
    };
    EXPECT_FALSE(lit(form->startTime()));
    EXPECT_FALSE(lit(form->rowField(0)));
    pickMonth(form, 0, day("2014-03-17"));
    EXPECT_TRUE(lit(form->startTime()));
    type(kind().outlets[0], "翠");
    EXPECT_TRUE(lit(form->rowField(0)));
    // Names no input: it clears the one that type() has just used, so it has to follow that call
    // directly.
    driver.clearText();
    EXPECT_FALSE(lit(form->rowField(0)));
    type("describeText", "x");
    EXPECT_TRUE(lit(form->describeText()));
    // For work this goes through covering and uncovering the form, so the icon has to light from a
    // value written while the form was not on top.
    fillSecondRow(form, "宝石鉴定");
    EXPECT_TRUE(lit(form->rowField(1)));
}

// The position row of the work forms, through the position-class chooser.
class KQWorkPositionChooserTest : public KQResumeEntryScreensTest {
  protected:
    // Picks the first class, then its first position; answers the position's name.
    std::string chooseFirstPosition(const std::shared_ptr<KQResumeEntryForm>& form) {
        // Rows 0 and 1 are the months, 2 is the company name and 3 the position.
        EXPECT_TRUE(driver.selectRow(form->tableView(), 0, 3));
        driver.settle();
        auto level = std::dynamic_pointer_cast<KQChoosePositionController>(
            driver.navigationController()->topViewController());
        EXPECT_NE(level, nullptr);
        if (!level) return "";
        // The classes may arrive after the screen is shown, so row 0 is selected only once there
        // is something in it.
        EXPECT_TRUE(waitFor([&] { return !level->dataArr().empty(); }));
        driver.settle();
        EXPECT_TRUE(driver.selectRow(level->tableView(), 0, 0));
        driver.settle();
        // The second level is a screen of the same class, so the pointer is fetched again; the old
        // one would still give the list of classes.
        level = std::dynamic_pointer_cast<KQChoosePositionController>(driver.navigationController()->topViewController());
        EXPECT_NE(level, nullptr);
        if (!level || level->dataArr().empty()) return "";
        // Read before the tap, because choosing a position leaves this screen.
        const std::string name = level->dataArr()[0].name;
        EXPECT_TRUE(driver.selectRow(level->tableView(), 0, 0));
        driver.settle();
        return name;
    }
};

// Regression: the edit form used to refill every row from its record when the chooser
// returned, losing what was picked and typed before.
TEST_P(KQWorkPositionChooserTest, TheChosenClassReachesEitherFormAndNothingTypedBeforeIsLost) {
    auto list = openList();
    ASSERT_NE(list, nullptr);
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "edit" : "add");
        auto form = editing ? openEditForm(list, 0) : openAddForm();
        ASSERT_NE(form, nullptr);
        // The rows are filled before the chooser opens, with values that differ from the ones
        // fillAll() uses, so that the checks after the return show what survived.
        pickMonth(form, 0, day("2010-05-03"));
        pickMonth(form, 1, day("2013-08-30"));
        type("name", "周大福");
        type("describeText", "负责镶嵌");
        const std::string chosen = chooseFirstPosition(form);
        ASSERT_FALSE(chosen.empty());
        // One choice on the second level leads past both chooser levels, straight back to the same
        // form object.
        ASSERT_EQ(driver.navigationController()->topViewController(), form);
        EXPECT_EQ(form->rowField(1)->text(), chosen);
        EXPECT_EQ(form->startTime()->text(), "2010-05");
        EXPECT_EQ(form->endTime()->text(), "2013-08");
        EXPECT_EQ(form->rowField(0)->text(), "周大福");
        EXPECT_EQ(form->describeText()->text(), "负责镶嵌");
        // The row's text was checked above; this checks the value the form keeps beside it, which
        // the row merely displays.
        if (auto add = std::dynamic_pointer_cast<KQAddExperienceController>(form))
            EXPECT_EQ(add->positionName(), chosen);
        if (auto edit = std::dynamic_pointer_cast<KQEditWorkExperienceController>(form))
            EXPECT_EQ(edit->model()->Position, chosen);
        form->save();
        ASSERT_TRUE(waitForPop(list));
        // Last link of the chain: what was picked is also what the request carries, through the
        // update action when editing and the add action otherwise.
        EXPECT_EQ(backend->lastRequest(editing ? kind().updateAction : kind().addAction)->valueOr("Position"), chosen);
    }
}

// Only work is instantiated, as education has no position row to open the chooser from. The tests
// written for the base fixture are not repeated here, since a TEST_P belongs to the fixture it
// names.
INSTANTIATE_TEST_SUITE_P(Work, KQWorkPositionChooserTest, ::testing::Values(kWork),
                         [](const ::testing::TestParamInfo<Kind>& info) { return info.param.name; });

// The generator turns the kind's name into the suffix, so a run reads as
// "Entries/KQResumeEntryScreensTest.<test>/Education" or ".../Work" and one kind can be filtered
// by name. A new kind joins all the shared cases by being added to this list.
INSTANTIATE_TEST_SUITE_P(Entries, KQResumeEntryScreensTest, ::testing::Values(kEducation, kWork),
                         [](const ::testing::TestParamInfo<Kind>& info) { return info.param.name; });

}  // namespace
