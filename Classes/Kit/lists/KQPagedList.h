#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/request/KQBackendRequest.h"

namespace ui {
class RefreshFooter;
class RefreshHeader;
class TableView;
class View;
class ViewController;
}  // namespace ui

// What a refused page shows. A refusal is an answer whose status is not "1".
enum class KQRefusalNotice {
    Nothing,
    // The answer's message as an error (KQProgressHUD::showError).
    Message,
    // "没有更多数据了" without an icon.
    NoMoreData,
    // The refusal's own text (KQPagePolicy::Refusal::text) without an icon.
    Text,
};

// How one list screen pages through one backend action. Each screen is a table of these
// values; KQPagedList does the rest.
struct KQPagePolicy {
    // The paging fields a request carries, after the account's and the screen's leading fields.
    enum class Style {
        // `PageIndex` and `PageSize` only.
        PageIndex,
        // `OperateType` "more", an empty `CreateDateTime`, `PageIndex`, `PageSize`.
        PageIndexMore,
        // `OperateType`, `CreateDateTime`, `PageIndex`, `PageSize`, anchored at a `timeFlag` of an
        // accepted answer (sent back as `CreateDateTime`; see anchorFromFirstPageOnly). A next
        // page is always "more". A first page is "more" while there is no anchor; once there is
        // one it is "new", asks for its own page count (newPage) and its rows go before the
        // listed ones.
        AnchorTime,
        // `PageSize` only: one page, of a record that holds its list (a status with its
        // comments); for requestFirstPage and lists that do not load more.
        PageSizeOnly,
    };
    // When the footer shows that there is no more data.
    enum class End {
        // An accepted page with fewer than pageSize rows; not a "new" page, which says nothing
        // of the older ones.
        ShortPage,
        // The list holding the answer's `Count` rows or more, after any answer (a refused one
        // and one without a count read a Count of 0, so they end the list).
        ReachesCount,
    };
    // How the first page is asked for.
    enum class FirstPage {
        // Under the busy HUD saying busyText.
        BusyHud,
        // Through the pull-to-refresh header, which stays on the list.
        PullHeader,
        // Through a pull-to-refresh header that goes once a first page is answered (any answer)
        // and comes back with the next reset.
        PullHeaderUntilAnswered,
        // Under the busy HUD saying busyText, and again by a pull of a header that stays on the
        // list (without the HUD then).
        BusyHudOrPull,
        // Without a HUD or a header: the list shows nothing until the page comes.
        Quietly,
    };
    // What a first page that does not arrive shows besides the end of the busy HUD and of the
    // header's or footer's spinning. A "new" page shows nothing: the rows below it still stand.
    enum class FailedFirst {
        // The no-network placeholder over the screen's view; the next page that comes lifts it.
        Placeholder,
        // The no-network notice; the list stays as it was and its footer may ask again.
        Notice,
        // Nothing: the list stays as it was.
        Nothing,
    };
    // What a refused page does to the list.
    struct Refusal {
        KQRefusalNotice notice = KQRefusalNotice::Nothing;
        // The listed rows go (a first page only).
        bool emptiesList = false;
        // The footer shows that there is no more data. A "new" page never closes it: the
        // older pages are still there to load.
        bool endsList = false;
        // What KQRefusalNotice::Text shows.
        std::string text;
    };

    KQService service = KQService::Center;
    std::string controller = kMemberContacts;
    std::string action;
    // The password header of the account's fields ("userPwd", or "LoginPwd" for some actions).
    std::string passwordHeader = "userPwd";
    // The account's id header ("userId", or "CompanyId" for the company's received resumes).
    std::string userIdHeader = "userId";
    Style style = Style::PageIndexMore;
    // AnchorTime: every further page asks for the list as it stood at the first page's time
    // (else each accepted page moves the anchor to its own timeFlag).
    bool anchorFromFirstPageOnly = false;
    // AnchorTime: a pull starts the list over, as a reset does: the rows go at once and page 1
    // is asked for with an empty anchor ("more"), never the rows newer than the anchor.
    bool pullStartsOver = false;
    // AnchorTime: "new" pages keep an anchor of their own. Each asks for page 1 after the
    // latest accepted first or "new" page's timeFlag and moves only that anchor, so further
    // pages go on from the first page since the last reset whatever refreshes came between.
    bool newRowsOwnAnchor = false;
    int pageSize = 20;
    End end = End::ShortPage;
    // Whether only an answer with status "1" carries a page; otherwise every answer does, and
    // its status is not looked at.
    bool onlyAcceptedCarryPage = true;
    FirstPage firstPage = FirstPage::BusyHud;
    // What the busy HUD says while the first page loads (FirstPage::BusyHud).
    std::string busyText;
    Refusal refusedFirst;
    Refusal refusedNext;
    FailedFirst failedFirst = FailedFirst::Placeholder;
    // A next page that does not arrive shows the no-network notice (else nothing shows).
    bool failedNextShowsNotice = true;
    // Whether the list has a load-more footer at all (a one-page list has none).
    bool loadsMore = true;
    // The paging fields' names start in lower case ("operateType", "createDateTime", "pageIndex",
    // "pageSize"), as some actions read them.
    bool lowerCamelPagingKeys = false;
    // The key of the answer's total that End::ReachesCount reads (`Count`, or `count` for some
    // actions).
    std::string countKey = "Count";
};

// The page state of one list screen and its rules, as a member of the screen (composition):
//
// - the index is raised only by a page that came: a failed or refused load-more asks for the
//   same page next time, and the footer's and header's spinning ends on every outcome;
// - a load-more waits while a first page is on its way (it would not know its page or anchor)
//   and while another load-more is;
// - a refresh or reset drops the answers of every request sent before it; a footer left
//   spinning by such a request ends with the first page's outcome (a reset ends it at once);
// - a first page that does not arrive shows what the policy's failedFirst says (by default the
//   no-network placeholder over the screen's view, which the next page that comes lifts);
// - the busy HUD a first page showed ends with its request, whatever ended it and whether or not
//   its screen still lives, unless a newer first page of the list shows it again.
//
// Requests go through KQBackendRequest with the account's fields, the screen's leading fields,
// the paging fields and the screen's trailing fields, in that order. Answers reach the list only
// while its owner lives: the list must be a member of the owner given to attach(). Main thread
// only.
class KQPagedList {
  public:
    // Where the rows of a page go.
    enum class Placement { Replace, Front, Back };
    // Header fields as plain texts (nullopt leaves the field out); the request helper enciphers them.
    using Fields = std::vector<std::pair<std::string, std::optional<std::string>>>;
    struct ExtraFields {
        Fields leading;   // before the paging fields
        Fields trailing;  // after them
    };

    // What the screen gives the list.
    struct Hooks {
        // The screen's own header fields for the next request (plain texts).
        std::function<ExtraFields()> fields;
        // Takes the page's records (the answer's `userInfo`, null when absent) at the placement;
        // returns how many came. Called with an empty array when a refused first page empties
        // the list.
        std::function<std::size_t(const nlohmann::json& userInfo, Placement placement)> take;
        // How many rows the list holds (for End::ReachesCount).
        std::function<std::size_t()> rowCount;
        // After every answer that was not dropped, once its rows were taken and before the
        // table reloads: the screen's own steps (titles, counts, history).
        std::function<void(const nlohmann::json& envelope, bool firstPage, bool carried)> answered;
        // Whether a request may go now (null: always). When it may not, nothing is sent and the
        // header's or footer's spinning ends; the screen says why.
        std::function<bool(bool firstPage)> mayAsk;
        // After a page that did not arrive (the list has done its part: footer, placeholder,
        // notice): the screen's own steps (null: none).
        std::function<void(bool firstPage)> failed;
    };

    // Where a list stands in its pages. A screen that shows several lists in turn on one table
    // (the days of a strip) keeps one per list and moves between them.
    struct Position {
        int32_t pageIndex = 0;
        int32_t newPage = 1;
        std::string anchor;
    };

    KQPagedList(KQPagePolicy policy, Hooks hooks);
    KQPagedList(const KQPagedList&) = delete;
    KQPagedList& operator=(const KQPagedList&) = delete;

    // Binds the list to its screen and table and gives the table its footer (when the policy
    // loads more) and its header (when the first page comes through one). Call once, when the
    // screen's view loads.
    void attach(ui::ViewController& owner, const std::shared_ptr<ui::TableView>& table);

    // Asks for the first page the way the policy says: under the busy HUD, or by starting the
    // header (at once when it is refreshing already, so that changed fields are sent).
    void start();
    // Forgets the anchor and the pages, drops every answer on its way, frees the footer and
    // starts the first page (a header that went comes back first).
    void reset();
    // The first page now (the header's action).
    void refresh();
    // The next page (the footer's action).
    void loadMore();
    // The first page while none has come and none is on its way, else the next page: the one
    // action of a screen whose first load and footer ask alike.
    void loadNext();

    // Where the list stands now, to be taken up again by moveTo.
    [[nodiscard]] Position position() const { return {pageIndex_, newPage_, anchor_}; }
    // Takes up a list kept aside (a fresh Position: one never loaded). Answers on their way are
    // for the list left: they are dropped, and a spinning header or footer ends. The footer's
    // no-more-data state is the screen's to set.
    void moveTo(Position position);

    // The last page that came through load-more (1 once a first page came; 0 before).
    [[nodiscard]] int32_t pageIndex() const { return pageIndex_; }
    // The page a load-more asks for.
    [[nodiscard]] int32_t nextPage() const { return pageIndex_ + 1; }
    // The page an anchored first page asks for.
    [[nodiscard]] int32_t newPage() const { return newPage_; }
    // The `timeFlag` of the latest accepted answer (anchored lists); with newRowsOwnAnchor the
    // first page's since the last reset.
    [[nodiscard]] const std::string& anchor() const { return anchor_; }
    // The anchor a "new" page is sent with.
    [[nodiscard]] const std::string& newRowsAnchor() const {
        return policy_.newRowsOwnAnchor ? newRowsAnchor_ : anchor_;
    }
    [[nodiscard]] bool loadingFirstPage() const { return firstInFlight_; }
    [[nodiscard]] bool loadingMore() const { return moreInFlight_; }
    [[nodiscard]] const KQPagePolicy& policy() const { return policy_; }

    // One request for the first page of a policy, outside any list (a list shown whole in one
    // page): exactly one of answered (every answer) and failed (a transport failure; may be
    // null) runs, on the main queue. The caller binds them to its screen. A BusyHud or
    // BusyHudOrPull policy with a busyText shows it in the busy HUD while the request runs and
    // hides it on every ending, also once the caller is gone.
    static void requestFirstPage(const KQPagePolicy& policy, const ExtraFields& fields,
                                 std::function<void(const nlohmann::json& envelope)> answered,
                                 std::function<void()> failed);

  private:
    struct Ask {
        bool first;
        bool newRows;  // an anchored "new" first page
        int32_t page;
        bool busyHud = false;  // sent under the busy HUD
    };
    [[nodiscard]] static KQBackendRequest::Headers headers(const KQPagePolicy& policy,
                                                           const ExtraFields& fields,
                                                           const std::string& operateType,
                                                           const std::string& createDateTime, int32_t page);
    void send(const Ask& ask);
    void answered(const Ask& ask, const nlohmann::json& envelope);
    void failed(const Ask& ask);
    void refused(const Ask& ask, const nlohmann::json& envelope);
    void takeAnchor(const Ask& ask, const nlohmann::json& envelope);
    void endFooter(const nlohmann::json& envelope, bool carried, std::size_t rowsOnPage);
    void endHeader(bool answered);
    void installHeader();
    [[nodiscard]] std::shared_ptr<ui::RefreshFooter> footer() const;
    [[nodiscard]] std::shared_ptr<ui::RefreshHeader> header() const;
    [[nodiscard]] ui::View* ownerView() const;

    const KQPagePolicy policy_;
    const Hooks hooks_;
    std::weak_ptr<ui::ViewController> owner_;
    std::weak_ptr<ui::TableView> table_;
    // Raised by every first page asked and every reset: answers of older requests are dropped.
    uint64_t generation_ = 0;
    int32_t pageIndex_ = 0;
    int32_t newPage_ = 1;
    std::string anchor_;
    // newRowsOwnAnchor: the latest accepted first or "new" page's timeFlag.
    std::string newRowsAnchor_;
    bool firstInFlight_ = false;
    bool moreInFlight_ = false;
    // The first page on its way was sent under the busy HUD.
    bool busyFirstInFlight_ = false;
};
