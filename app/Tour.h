#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/testing/Driver.h"

class KQCompanyProfileTableViewController;
class KQSearchFormController;
class KQPersonalCentre;
class KQSearchPositionViewController;
class KQStatuesTableViewController;
class VXConversationViewController;

namespace ui {
class WebView;
}  // namespace ui

namespace kqx::app {

// The headless walk through the app: first launch, welcome pages, entrance, visitor login as
// a job seeker and each tab; a fresh launch and visitor login as a company and each tab; a
// fresh launch and the password login of the demo job seeker. Every step writes
// "NN-name.png" into the folder and one line on out. Its timers run on the test clock, its
// dates on the machine's (as the services it talks to stamp theirs), against the backend the
// settings point at.
class Tour {
  public:
    // The demo job seeker of the sandbox's data.
    static constexpr const char* kSeekerLogin = "13800138000";
    static constexpr const char* kSeekerPassword = "demo123";
    // The demo company of the sandbox's data (561207).
    static constexpr const char* kCompanyLogin = "13900139000";
    static constexpr const char* kCompanyPassword = "demo123";
    // How long a step may wait for the backend, in real seconds: a limit that holds on a
    // slow, loaded machine (a wait ends as soon as what it waits for is there). The home
    // announcement, which the demo backend always has, is waited for as long.
    static constexpr double kAnswerTimeout = 60;

    Tour(std::string folder, std::ostream& out);

    // 0 when every step reached what it looked for, 1 otherwise (the tour goes on after a
    // failed step, so that the pictures show where it went wrong).
    int run();

    [[nodiscard]] int failures() const { return failures_; }
    // How long a step waits for the backend (real seconds).
    void setAnswerTimeout(double seconds) { answerTimeout_ = seconds; }
    // The pictures' pixels per point; 0 (the default) is the screen's.
    void setPictureScale(double scale) { pictureScale_ = scale; }

    // The tab bar's "me" tab.
    static constexpr size_t kMeTab = 4;
    // No request of the app is under way (its answers have landed).
    static bool networkIdle();

  private:
    // The demo company (561207) and the demo group of the sandbox's data, whose conversations
    // the seeker's messaging steps open.
    static constexpr const char* kDemoCompanyId = "561207";
    static constexpr const char* kDemoCompanyName = "深圳金辉珠宝有限公司";
    // The demo company's name as the messaging contacts give it: its chat row and the title of
    // the conversation that row opens.
    static constexpr const char* kDemoCompanyChatName = "金辉珠宝";
    static constexpr const char* kDemoGroupId = "800001";
    static constexpr const char* kDemoGroupName = "珠宝设计交流群";
    // The chat tab, whose navigation the conversations are pushed on.
    static constexpr size_t kChatTab = 2;

    void freshLaunch(const std::string& name);
    void step(const std::string& name, const std::function<bool()>& action);
    void walkWelcomePages();
    void visitorLoginAndTabs(const std::string& role, const std::string& button);
    // After a login's button: the tab bar, its home tab loaded (the announcement not yet come).
    bool tabBarLoaded();
    // Each tab selected in turn, its picture taken when it has loaded; named prefix + the tab.
    void tabSteps(const std::string& prefix);
    // The login screen from the entrance, the role's login and password typed and sent, the
    // announcement and each tab of the signed-in role.
    void passwordLogin(const std::string& role = "seeker", const std::string& login = kSeekerLogin,
                       const std::string& password = kSeekerPassword);
    // Reads the home announcement, when one comes, and confirms it.
    void closeAnnouncement(const std::string& role);

    // Web pages laid out: a help page, the user agreement (top and end), an article.
    void webPagesSteps();
    // The signed-in seeker's own pages, pushed on the "me" tab: settings, binding, about, help
    // and feedback, maps and the city chooser, scanning and sharing; the sign-out from settings
    // ends the walk. The company visitor's settings come after its tabs.
    void seekerOwnPages();
    void settingsSteps();
    void aboutHelpAndAdsSteps();
    void mapAndCitySteps();
    void scanAndShareSteps();
    void signOutStep();
    void companyVisitorSettings();
    // The signed-in seeker's position search results on the search tab: a keyword's results,
    // each filter panel, the nearest-first order, the nearby switch and two ticks collected.
    void searchResultsSteps();
    // The position search form on the search tab: the area picker, the time screen and the
    // form with both chosen.
    void searchFormSteps();
    // On the search form that form() gives, on top: the area picker with Guangdong and Shenzhen
    // turned to, the time screen, then the form again with the last week chosen. Steps named
    // prefix + "-area-picker", "-time-screen", "-time-chosen".
    void searchFormChoiceSteps(const std::string& prefix,
                               const std::function<std::shared_ptr<KQSearchFormController>()>& form);
    // The search tab: the seeker's unfolded class and history, the suggestions while typing and
    // the classifications; the company visitor's tab.
    void searchTabSteps();
    void companyVisitorSearchTab();
    // A position with comments opened in the details container: its position tab, the comments,
    // the composer with a comment sent, and its company tab.
    void positionPagesSteps();
    // The company pages: the recommended companies, a company's introduction, its positions and
    // one of them, the company's map and the company tab of the position details.
    void companyPagesSteps();
    // The signed-in seeker's favourite positions, pushed on the "me" tab, one of them opened in
    // the position page from lists (position tab, company tab), then the list back at its end.
    void favouritesSteps();
    // The seeker's home tab: loaded, scrolled, and the nearby results it opens; the seeker
    // visitor's home tab and the recommended positions a visitor gets.
    // The signed-in seeker's job intention, pushed on the "me" tab, both levels of the position
    // classes it chooses from, and the form saved with the chosen position.
    void resumeIntentSteps();
    void seekerHomeSteps();
    void seekerVisitorHome();
    // A position's bottom bar: the signed-in seeker's contact menu and share sheet; the seeker
    // visitor's apply, which asks for a login.
    void positionActionsSteps();
    void visitorApplyStep();
    bool openPositionWithActions();
    std::shared_ptr<KQSearchPositionViewController> searchTab();
    bool showClassGrid(KQSearchPositionViewController& tab);
    // The signed-in seeker's education list and an entry's edit form, the work list and its add
    // form, and the signature editor, each pushed on the "me" tab.
    void resumeEduWorkSteps();
    // The signed-in seeker's personal information, pushed on the "me" tab as the resume overview
    // will, with a chooser of its rows, saved.
    void personalInformationSteps();
    // A fresh launch registering a new seeker: the personal information filled and saved, then
    // the job intention in registration mode, added, to the tab bar.
    void seekerRegistrationSteps();
    // The signed-in seeker's resume overview from the home tab's tile: the overview, the photo
    // sheet, a portrait taken and uploaded, and the own resume preview on the "me" tab.
    void resumeOverviewSteps();
    // The signed-in seeker's applications: the resume states from the home tab's entry with each
    // tab, an invited interview with its course open and the refusal asked (and cancelled), the
    // application records and the recruiters' letters on the "me" tab.
    void resumeStateSteps();
    // After the seeker's password login: the messaging connection and the demo conversations on
    // the chat tab, its badge counting their unread messages.
    void seekerMessagesSynced();
    // The demo company's conversation pushed on the chat tab as a position page's chat opens it,
    // a voice message played, a location opened on its map, then the demo group's conversation.
    void conversationCellsSteps();
    // Back in the demo company's conversation: the input bar with two lines and in voice mode,
    // the recording overlay, the emoji and plugin boards, the photo picker with the demo
    // albums, and a picture message's preview pinched and saved.
    void conversationInputSteps();
    // The seeker's chat tab: the conversation list, the demo group pinned in its settings and
    // first in the list, the red bar while the network is gone and after it is back.
    void conversationListSteps();
    // From the chat tab, the demo company's conversation: an older page, a text sent with
    // return, the company's answer and its edit menu.
    void seekerChatSteps();
    // Then through the bar and the plugin board: two album photos and a voice message sent and
    // answered, a place chosen on the map and sent, a photo taken and sent.
    void seekerChatMediaSteps();
    // The customer service as the service rows open it: its robot with the agent switch and an
    // answer's rating buttons, the agent, the session ended by the service, four stars.
    void customerServiceSteps();
    // The seeker calls the demo company from their conversation's "Audio" plugin, and the
    // company's second client (kqx-call) answers: the plugin board, the waiting screen, the
    // talking screen, the loudspeaker on, and the hang-up.
    void voiceCallSteps();
    // The chat tab's own bar: the request icon and the badge's share, the chat-room segment with
    // its create button, the friend requests with one accepted, the join requests.
    void chatTabSteps();
    // The app's conversation screens: a friend conversation with its banner, the friend's details
    // behind the information button, a group member's details with the toolbar, that member
    // followed.
    void chatConversationScreensSteps();
    // The address-book matching a password login starts unseen, pushed with its matches and
    // popped again.
    void chatContactsMatchedStep();
    // The friends segment under its service rows, and the search for users not yet friends.
    void chatFriendsSteps();
    // The group segment with the seeker's groups, the search for groups to join and the picker of
    // friends to add to a group.
    void chatGroupsSteps();
    // The chat tab at its root with the segment's button tapped; its screen (null when it could
    // not get there).
    std::shared_ptr<ui::ViewController> openChatSegment(int segment);
    // The chat-room segment's categories, a category's rooms on their second batch, a room's
    // members, the filled creation form.
    void chatRoomsSteps();
    // A demo public service's page pushed on the chat tab, its options and the consent page.
    void publicServiceSteps();
    // The kit's public-service screens pushed on the chat tab as a host would: the followed list
    // in letter sections, a service's conversation with both article cards and its menu's
    // pop-up, and the list of public-service conversations.
    void publicServiceScreensSteps();
    // The kit's public-service profile and search pushed on the chat tab: the job service's
    // profile from its conversation, a key, its results, a new service's profile and its follow.
    void publicServiceSearchSteps();
    // A status of the demo feed on its detail page, pushed on the feed tab: scrolled, liked,
    // its menu, the share sheet, a photo in the browser and a mention's home page.
    void communityStatusSteps();
    // The seeker visitor's status menu: sharing alone.
    void visitorStatusMenuStep();
    // The community's lists and authoring, pushed on the feed tab: the demo company's home page
    // and the seeker's own, the reply screen, a status composed with its choosers and posted,
    // a repost.
    void communityFeedSteps();
    void communityFeedListSteps();
    void communityCollectedStep();
    void communityHomePageSteps();
    void communityReplyScreenStep();
    void communityComposeSteps();
    void communityRepostStep();
    // Tag management from the feed: an own tag dragged ahead of another, saved.
    void communityTagsReorderedStep();
    // The message centre from the feed's button, the comments received and given, a reply from
    // a comment's header, the mentions and the likes.
    void communityMessageSteps();
    // Follows, fans and blocks, pushed on the feed tab: the blocked users with one lifted; from
    // the own home page's header the follows on both tabs and the fans with the unfollow sheet.
    void communityFollowSteps();
    // The seeker visitor's feed, filled, and its compose button, which asks for a login.
    void visitorFeedSteps();
    // The signed-in seeker's centre on the "me" tab: header, counts and badge, the completeness
    // note, the photo sheet and a new portrait, the resume refresh's message, the follow and
    // fans lists, a resume-state list and the customer service.
    void seekerCentreSteps();
    // The seeker visitor's centre: the login button in place of the header.
    void seekerVisitorCentreStep();
    // The signed-in seeker's rewards from the "me" tab: the gold coins with their second page, the
    // experience, the lottery mid-run, its result, records and rules; then the recommendation
    // rewards from the home tab's bar.
    void seekerRewardsSteps();
    // On a centre whose photo sheet is open: a picture taken with the camera, uploaded, its
    // address stored and the picture shown.
    bool portraitTaken(KQPersonalCentre& centre);
    // The feed tab selected and its stack back at the feed; nullptr when it is not there.
    std::shared_ptr<KQStatuesTableViewController> feedTab();
    // The demo albums copied into the photo library (each album a folder, every photo also in
    // the camera roll); false when none could be.
    static bool fillPhotoLibrary();
    // The form's "保存" bar button pressed, as a person saves it: true once its save is answered
    // and the saved form has left the top of its navigation.
    bool formSaved(ui::ViewController& form);
    // Pushes a screen on the selected tab's navigation, as the "me" page will.
    bool pushOnMeTab(const std::shared_ptr<ui::ViewController>& screen);
    // The same on the tab of that index.
    bool pushOnTab(size_t index, const std::shared_ptr<ui::ViewController>& screen);
    // A fresh launch and the password login of the demo company, then its posted positions,
    // pushed on the home tab as the company's tabs will open them: the list, the state dropdown
    // and the open positions, the preview as seekers see one, the posted position detail above
    // the list; the posting form's steps follow, starting on the list.
    void companyPositionsSteps();
    // The signed-in company's home tab: banner, a turn later, refreshing all positions, the
    // posted positions by their shortcut; back on the home.
    void companyHomeSteps();
    // The posting form and its choosers, from the company's position list on top of the home tab.
    void companyPostingFormSteps();
    // The signed-in company's information screen, the introduction form it opens, the contact
    // details and the qualification authentication, pushed on the home tab.
    void companyProfileSteps();
    // The signed-in company inviting the demo seeker: the resume from the home banner's
    // advertisement, the inline invitation form with its position chooser and time picker, and
    // the recruiter's letter sent; the seeker's arranged interview moved from interview
    // management's resume.
    void companyInvitationSteps();
    // The signed-in company's popular talent from the home: the action bar's menu, the
    // invitation overlay with its chooser and date picker, sent; the candidate as the applicant
    // lists push it, evaluated with three and a half stars, and hired after the bar's question.
    void companyTalentSteps();
    // The signed-in company's resume search results: the home's popular talents, each filter panel
    // chosen or confirmed with a slider moved, nearby on, a keyword in the bar, a candidate; the
    // home's one-tap smart search.
    void companyResumeResultsSteps();
    // The signed-in company's resume search entry from the search tab's classifications: the
    // area picker, the time screen, a job type, the results with their count, then the entry's
    // history; "收藏", its collected resumes in edit mode and one swiped away.
    void companyResumeSearchSteps();
    void companyCollectedResumesSteps();
    // The home tab's link of that action opens the resume results, which answer with resumes.
    bool openResumeResultsFromHome(const char* action);
    // On an invitation form: the first position not offered yet picked in the chooser on top;
    // the date picker on screen set daysAhead from today at clockTime ("HH:mm") and confirmed.
    // The signed-in company's candidates: resume management from the centre's pending counter
    // (pending, a day of the interview strip, all resumes, a row's details); a posted position's
    // received resumes, one opened and the count written back; interview management with its
    // position chooser, the call's question and a row's resume; applicant management filtered and
    // one applicant invited from the info page.
    void companyResumeManagementSteps();
    // As a company does, an open position in the candidate's trade: the first of `trade` (titles,
    // the likeliest first) not offered to the candidate yet; any open one when trade is empty.
    bool chooseOpenInvitePosition(const std::vector<std::string>& trade = {});
    bool confirmInvitationTime(int daysAhead, const char* clockTime);
    // The signed-in company's centre on the "me" tab: header and counts, the logo panel, a logo
    // taken, uploaded and shown.
    void companyCentreSteps();
    // The company visitor's centre: the login button in place of the header.
    void companyVisitorCentre();
    // The "me" tab selected and its stack back at the centre; nullptr when it is not there.
    std::shared_ptr<KQCompanyProfileTableViewController> companyCentre();

    bool waitFor(const std::function<bool()>& condition);
    bool waitFor(const std::function<bool()>& condition, double timeout);
    // Waits for answers over the sockets while the test clock stands still: right after a login
    // the tab bar's announcement is a timer a second away, and the login's picture is taken
    // before it fires.
    bool waitWithClockStill(const std::function<bool()>& condition);
    // A step's reason for failing, printed under the step about to be written; false.
    bool why(const std::string& reason);
    // Where a finger goes to press the view: its centre, in window coordinates.
    static ui::Point windowCentre(const ui::View& view);
    [[nodiscard]] std::string rootClassName() const;
    [[nodiscard]] std::string topScreenClassName() const;
    // The screen on top of the selected tab's navigation when it is a Screen, else nullptr.
    template <class Screen>
    [[nodiscard]] std::shared_ptr<Screen> topScreen() const {
        auto navigation = driver_.navigationController();
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }
    // A touch on the tab's button, then the test clock on by settle seconds.
    bool selectTab(size_t index, double settle = 1.5);
    // Every row the chat tab's conversation list shows has its name.
    [[nodiscard]] bool chatRowsNamed() const;
    // The selected tab's root shows what its first answers bring: the home its banner, tiles and
    // list, the search tab its hot names and classes, the chat its rows with their names, the
    // feed its tags and first page, the centre its counts; and no request or picture is still on
    // its way.
    [[nodiscard]] bool tabLoaded() const;
    // The window laid out (so that rows made by it have asked for their pictures), then waits
    // until no request and no picture is on its way: a step's picture shows what arrived.
    bool picturesArrived();
    // The web view's page laid out, its pictures in and painted; false when it did not come.
    bool webPageLaidOut(const std::shared_ptr<ui::WebView>& web);
    // The chat tab selected, its navigation in `chat`, and the demo company's conversation on
    // top: the one already open there (whichever screen opened it, so that one conversation
    // keeps one title and bar), else pushed as a position's chat opens it; nullptr when it did
    // not show.
    std::shared_ptr<VXConversationViewController> pushCompanyConversation(
        std::shared_ptr<ui::NavigationController>& chat);

    // Whether the seeker follows a company, by the company's id, as the position details last
    // gave it: the company tab the tour builds from a company list carries the same state.
    std::map<std::string, bool> companyFollowed_;
    std::string folder_;
    std::string homes_;
    std::ostream& out_;
    ui::testing::Driver driver_;
    std::shared_ptr<void> app_;
    double answerTimeout_ = kAnswerTimeout;
    double pictureScale_ = 0;
    int launches_ = 0;
    int steps_ = 0;
    int failures_ = 0;
};

}  // namespace kqx::app
