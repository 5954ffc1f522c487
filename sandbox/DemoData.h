#pragma once

// The demo backend's state and action tables, shared by the files that answer its actions:
// DemoBackend.cpp (accounts) and one file per group of screens beside it. Each group has a
// table of actions, listed in allEndpoints() (DemoBackend.cpp), and may keep state here.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"
#include "sandbox/Clock.h"
#include "sandbox/DemoSchedule.h"
#include "sandbox/Paging.h"

namespace sandbox {

struct Account {
    std::string password;
    std::vector<std::string> loginNames;  // besides the user id
    nlohmann::json record;                // as the login answer carries it

    std::string userId() const { return record.value("UserId", ""); }
    bool knownAs(const std::string& name) const {
        return !name.empty() && (name == userId() ||
                                 std::find(loginNames.begin(), loginNames.end(), name) != loginNames.end());
    }
    // The password headers carry the app's request form, deciphered here to its escaped text.
    bool acceptsPassword(const std::string& sent) const { return sent == requestEscaped(password); }
};

struct CannedAnswer {
    std::string controller;
    std::string action;
    bool signedIn = false;
    nlohmann::json answer;
};

// The demo state every handler sees. Handlers run on the server's threads one at a time
// under `mutex`, so that later actions may change it (registrations, edits).
struct DemoData {
    std::mutex mutex;
    std::vector<Account> accounts;
    std::vector<CannedAnswer> canned;
    // Every other "*.json" of the data folder, by file name ("companies.json"), read at load.
    std::map<std::string, nlohmann::json> files;

    // Every file "web/<Controller>/<name>" of the data folder (pages, images), read at load and
    // served as it is at "/<any root>/api/<Controller>/<name>"; webAddress() names it.
    struct WebFile {
        std::string controller;
        std::string name;
        std::string contentType;
        std::string body;
    };
    std::vector<WebFile> webFiles;

    // An SMS code sent to a phone: for a registration (with the id the new account will
    // get) or for a password recovery. `checked` once the app has shown it back.
    struct IssuedCode {
        std::string phone;
        std::string code;
        std::string newUserId;  // registrations only
        bool checked = false;
    };
    std::vector<IssuedCode> registrationCodes;
    std::map<std::string, IssuedCode> recoveryCodes;  // by phone
    // Codes sent to a number a signed-in user means to bind, by that user's id.
    std::map<std::string, IssuedCode> bindingCodes;
    long nextUserId = 700001;
    // Told of every account a registration adds (its record), under `mutex`; the messaging
    // service beside the backend learns its token here (DemoBackend::setAccountAdded).
    std::function<void(const nlohmann::json& record)> accountAdded;
    // Told of every group whose members an answer changed (its id, name and members), under
    // `mutex`; the messaging service beside the backend keeps the same members
    // (DemoBackend::setGroupChanged).
    std::function<void(const std::string& groupId, const std::string& name,
                       const std::vector<std::string>& members)>
        groupChanged;

    // Now, and the moment the demo world started (the dates of its positions count back from
    // it); DemoBackend::setClock sets its source.
    DemoClock clock;

    // A seeker's mark on a position: collected or applied to (with the company applied to),
    // and when.
    struct PositionMark {
        std::string positionId;
        std::string companyId;
        int64_t time = 0;  // milliseconds since 1970, by `clock`
    };
    // By user id, oldest first, each position once: what the search answers and the position
    // pages show as collected ("IsCollect") and applied to ("IsApply").
    std::map<std::string, std::vector<PositionMark>> collectedPositions;
    std::map<std::string, std::vector<PositionMark>> appliedPositions;
    // By position id, how often its page was opened (MemberContacts/UpdateJobOffersReadCount).
    std::map<std::string, long> positionReadCounts;
    // By user id, the ids of the companies and persons the user follows (CommunityContacts/
    // AddOrDelAttention); the position details answer it as "IsAttention", the community as
    // its statuses' "IsAttention".
    std::map<std::string, std::set<std::string>> followedUsers;

    bool follows(const std::string& userId, const std::string& followedId) const {
        auto it = followedUsers.find(userId);
        return it != followedUsers.end() && it->second.count(followedId) > 0;
    }
    // When a follow or a block was made: `time` (milliseconds since 1970, by `clock`), or for a
    // seed of community.json that many hours before the world started, which a test's clock
    // may move.
    struct Moment {
        int64_t time = 0;
        std::optional<int64_t> hoursBeforeStart;
        [[nodiscard]] int64_t at(const DemoClock& clock) const {
            return hoursBeforeStart ? clock.hoursBeforeStart(double(*hoursBeforeStart)) : time;
        }
    };
    // By user id, then by followed id: when each follow of followedUsers was made.
    std::map<std::string, std::map<std::string, Moment>> followedAt;
    // Follows (user id, followed id) the service holds in two records of one id, as a double tap
    // once left them: every list that holds one shows it twice.
    std::set<std::pair<std::string, std::string>> followsHeldTwice;
    // Follows or unfollows followedId for userId, now.
    void setFollowing(const std::string& userId, const std::string& followedId, bool following) {
        if (following) {
            if (followedUsers[userId].insert(followedId).second)
                followedAt[userId][followedId] = {clock.now(), {}};
            return;
        }
        followedUsers[userId].erase(followedId);
        followedAt[userId].erase(followedId);
        followsHeldTwice.erase({userId, followedId});
    }

    // The community's changing state; the statuses themselves are community.json's
    // (CommunityBackend.cpp).
    struct CommunityState {
        bool seeded = false;
        // By status id, who likes it: community.json's "likers", then the likes given here.
        std::map<std::string, std::set<std::string>> likes;
        // By status id, when each like given here was given (milliseconds, by `clock`); the
        // data's likes came between their status's posting and the world's start, in "likers"
        // order, most of them soon after the posting.
        std::map<std::string, std::map<std::string, int64_t>> likedAt;
        // By user id, the statuses the user collected.
        std::map<std::string, std::set<std::string>> collected;
        // By user id, the users whose statuses the user no longer sees, and when each was
        // blocked (community.json's "shields", then ShieldAttention).
        std::map<std::string, std::set<std::string>> shielded;
        std::map<std::string, std::map<std::string, Moment>> shieldedAt;
        // Statuses their authors deleted.
        std::set<std::string> deleted;
        // Reports sent: reporter, then what the report named.
        std::vector<std::pair<std::string, nlohmann::json>> reports;
        // Statuses posted and reposted here, shaped as community.json's, with "CreatedAt" in
        // milliseconds by `clock`; a deque, so that a found status stays where it is.
        std::deque<nlohmann::json> posted;
        long nextStatusId = 20000;
        // By status id, comments and replies written here.
        struct Comment {
            long id = 0;
            std::string userId;
            std::string content;  // after the writer's mention
            int64_t time = 0;     // milliseconds since 1970, by `clock`
            long answers = 0;     // the id of the comment a reply answers
        };
        std::map<std::string, std::vector<Comment>> comments;
        long nextCommentId = 500000000;
        // By status id, who reposted it here (besides community.json's "reposters").
        std::map<std::string, std::vector<std::string>> reposters;
        // By user id, the mask of the tags the user did not choose; absent users have
        // community.json's "hiddenTags", else every tag.
        std::map<std::string, long long> hiddenTags;
        // Photos posted with statuses, by their file name on the photo pages.
        std::map<std::string, std::string> photos;
    };
    CommunityState community;

    // The messaging contacts' changing state, seeded from contacts.json and chatgroups.json on
    // first use (MessagingContactsBackend.cpp).
    struct ContactsState {
        bool seeded = false;
        // Each friendship once, the smaller id first.
        std::set<std::pair<std::string, std::string>> friendships;
        struct FriendRequest {
            std::string from;
            std::string to;
            std::string verification;
            int64_t time = 0;  // milliseconds since 1970, by `clock`
        };
        // Pending only; an answered or cleared request goes.
        std::vector<FriendRequest> friendRequests;
        struct Group {
            std::string id;
            std::string name;
            std::string owner;
            std::vector<std::string> members;  // in joining order, the owner among them
            std::string totalCount;
            std::string category;
            std::string info;
            std::string portrait;          // a web file, or ""
            std::string uploadedPortrait;  // the address of the owner's upload, shown first; or ""
            std::string date;
        };
        std::vector<Group> groups;
        std::size_t createdGroups = 0;  // groups made here, naming the next one
        struct JoinRequest {
            std::string userId;
            std::string groupId;
            std::string verification;
            int64_t time = 0;  // milliseconds since 1970, by `clock`
        };
        std::vector<JoinRequest> joinRequests;
    };
    ContactsState contacts;
    // The chat rooms of chatrooms.json and those created since that their owners dismissed,
    // and the rooms created, under chatrooms.json's keys (ChatRoomsBackend.cpp).
    std::set<std::string> dismissedRooms;
    std::vector<nlohmann::json> createdRooms;

    // A comment on a position, with who voted it up (likes) and down (treads).
    struct PositionComment {
        std::string id;
        std::string userId;
        std::string realName;
        std::string content;
        int64_t time = 0;  // milliseconds since 1970, by `clock`
        std::set<std::string> likes;
        std::set<std::string> treads;
    };
    // By position id, newest first; a position gets its demo comments when they are first asked.
    std::map<std::string, std::vector<PositionComment>> positionComments;
    long nextCommentId = 1;
    // A seeker's call to the company of a position, recorded before the phone dials.
    struct CallRecord {
        std::string userId;
        std::string positionId;
        std::string phone;
        int64_t time = 0;  // milliseconds since 1970, by `clock`
    };
    std::vector<CallRecord> callRecords;

    // A seeker's resume as the editors change it (ResumeBackend.cpp): the personal information
    // under GetUserInfo's keys, the job intention (null while there is none) and the education
    // and work entries, in the order they were added.
    struct SeekerResume {
        nlohmann::json personal = nlohmann::json::object();
        nlohmann::json objective;
        std::vector<nlohmann::json> education;
        std::vector<nlohmann::json> work;
    };
    // By user id: the seeds of resumes.json, and an empty one for any other seeker on first use.
    std::map<std::string, SeekerResume> resumes;
    // The id of the next intention, education or work entry.
    long nextResumeEntryId = 1;
    // Uploaded portraits and logos by file name, served at "/portraits/<name>"
    // (ResumeOverviewBackend.cpp).
    std::map<std::string, std::string> portraits;
    long nextPortrait = 1;

    // By user id: the states of applications beyond "sent" with their interviews, and the
    // recruiters' interview letters, as applications.json seeds them (ResumeStateBackend.cpp).
    std::map<std::string, std::vector<nlohmann::json>> applicationStates;
    std::map<std::string, std::vector<nlohmann::json>> hrLetters;
    // When their seeded interviews take place, counted from the world's start.
    DemoSchedule schedule;
    // By company id, the resumes it collected, in the order collected (CompanyResumeBackend.cpp,
    // CompanyResumeSearchBackend.cpp); applications.json seeds the demo company's.
    struct CollectedResume {
        std::string userId;
        // A seeded one counts from the world's start, which a test's clock may move.
        Moment collected;
    };
    std::map<std::string, std::vector<CollectedResume>> collectedResumes;

    // The lottery's draws (RewardsBackend.cpp): the generator, seeded from rewards.json's
    // "drawSeed" on the first draw; the wins drawn here by user id, oldest first; how many draws
    // each user made on each local day ("yyyy-MM-dd").
    struct LotteryState {
        bool seeded = false;
        std::mt19937 generator;
        std::map<std::string, std::vector<nlohmann::json>> wins;
        std::map<std::string, std::map<std::string, int>> drawsByDay;
        long nextWinId = 880001;
    };
    LotteryState lottery;

    Account* findByPhone(const std::string& phone) {
        for (auto& account : accounts) {
            if (!phone.empty() && (account.record.value("Phone", "") == phone || account.knownAs(phone)))
                return &account;
        }
        return nullptr;
    }
    IssuedCode* registrationCode(const std::string& newUserId) {
        for (auto& issued : registrationCodes) {
            if (!newUserId.empty() && issued.newUserId == newUserId) return &issued;
        }
        return nullptr;
    }

    Account* findAccount(const std::string& name) {
        for (auto& account : accounts) {
            if (account.knownAs(name)) return &account;
        }
        return nullptr;
    }

    // The account a signed-in call speaks for: its user id and its password header
    // (`userPwd`, in some actions `LoginPwd`) must match.
    Account* signedIn(const BackendRequest& request) {
        const char* header = request.has("userPwd") ? "userPwd" : "LoginPwd";
        if (request.userId.empty() || !request.has(header)) return nullptr;
        const std::string password = request.valueOr(header);
        for (auto& account : accounts) {
            if (account.userId() == request.userId && account.acceptsPassword(password)) return &account;
        }
        return nullptr;
    }
};

enum class Access { Open, SignedIn };

struct Context {
    DemoData& data;
    const BackendRequest& request;
    Account* account;  // the caller's account, for Access::SignedIn actions
};

struct Endpoint {
    const char* controller;
    const char* action;
    Access access;
    nlohmann::json (*answer)(const Context& context);
};

using EndpointTable = std::span<const Endpoint>;

// Whether the caller's account is a company's (UserType other than "0").
bool isCompany(const Context& context);
// files[file][key] when it is an array, else nullptr.
const nlohmann::json* fileArray(const Context& context, const char* file, const char* key);

// Every table of actions DemoBackend installs.
std::vector<EndpointTable> allEndpoints();
EndpointTable accountEndpoints();
// Sharing the app (ShareBackend.cpp).
EndpointTable shareEndpoints();
// Ads and what they open, the about, help and feedback pages (HomeAdsBackend.cpp).
EndpointTable homeAdsEndpoints();
// Settings, binding and cancellation (MemberSettingsBackend.cpp).
EndpointTable memberSettingsEndpoints();
// Hot names and job classes, the position search, collecting and applying, the count of new
// positions (JobSearchBackend.cpp).
EndpointTable jobSearchEndpoints();
// A position's details with the caller's marks, its comments and their votes
// (PositionPagesBackend.cpp).
EndpointTable positionPagesEndpoints();
// Which positions a list gives: the open ones, which seekers and visitors discover (the search,
// nearby, the recommendations, a company's page and its counts), or all of them, as the posting
// company manages them and as a seeker finds again what he holds (favourites, applications,
// letters, a position opened by its id).
enum class Listing { Open, All };
// Whether a position of positions.json is open: its "PostStatus" is "1" or absent; "2" is closed
// (CompanyPositionsBackend.cpp).
bool positionOpen(const nlohmann::json& record);
// The positions companyId posted as the lists receive them (its fields, its company's, the
// caller's marks), newest first (JobSearchBackend.cpp).
std::vector<nlohmann::json> companyPositionItems(const Context& context, const std::string& companyId,
                                                 Listing listing);
// The newest open positions, at most count, as the lists receive them: the search's order newest
// first (JobSearchBackend.cpp).
std::vector<nlohmann::json> newestOpenPositionItems(const Context& context, std::size_t count);
// How many open positions each company has, by company id, as the company's open list counts
// them; a company without one is absent (JobSearchBackend.cpp).
std::map<std::string, std::size_t> openPositionCounts(const Context& context);
// When a position of positions.json was published, milliseconds since 1970: its "PublishedAt"
// (set when the company posts or refreshes it), else on the day "DaysAgo" days before the demo
// world started, at a time of day its id gives (JobSearchBackend.cpp).
int64_t positionPublishedAt(const DemoData& data, const nlohmann::json& record);
// The company's own positions: its list with filters, refreshing, closing and opening,
// deleting, posting and changing them, and its company information (CompanyPositionsBackend.cpp).
EndpointTable companyPositionsEndpoints();
// The records of positions.json, changed in place by the company's actions, and a company's
// record of companies.json; nullptr when the data has none (CompanyPositionsBackend.cpp).
// Callers hold the data's mutex.
nlohmann::json* positionList(DemoData& data);
nlohmann::json* companyRecord(DemoData& data, const std::string& companyId);
// The caller's position with that id, or nullptr (CompanyPositionsBackend.cpp).
nlohmann::json* ownPosition(const Context& context, const std::string& id);
// The company's introduction, contacts and certificates (CompanyProfileBackend.cpp).
EndpointTable companyProfileEndpoints();
// A moment as the answers' `timeFlag` writes it: "yyyy-MM-dd HH:mm:ss", local time.
std::string timeFlagText(int64_t millis);
// Whether a pay ("a-b元/月", "面议" ...) passes the search's pay headers as SearchJobOffersMore
// reads them; nullopt when a header does not read.
std::optional<bool> payrollMatches(const std::string& payroll, const std::string& monthly,
                                   const std::string& daily, const std::string& hourly);
// The positions with these ids as the lists receive them (their companies' fields, the caller's
// marks), in the same order; null for an id that names no position (JobSearchBackend.cpp).
std::vector<nlohmann::json> positionListItems(const Context& context, const std::vector<std::string>& ids);
// The numbers a position gives for contact: its own, else its company's "Tel" (a position posted
// without numbers of its own takes its company's).
std::string positionPhone(const nlohmann::json& position, const nlohmann::json* company);
// Favourite positions and the read count of a position (FavouritesBackend.cpp).
EndpointTable favouritesEndpoints();
// Gives the demo users the favourites of favourites.json, stamped that many hours before the demo
// world started; a seed naming no position is left out (FavouritesBackend.cpp).
void seedFavourites(DemoData& data);
// A company's positions, the recommended companies, following companies (CompanyPagesBackend.cpp).
EndpointTable companyPagesEndpoints();
// The call records of the position pages (PositionActionsBackend.cpp).
EndpointTable positionActionsEndpoints();
// The page a shared position link opens, "<home
// root>/Share/JobDetails/<user>/<password>/<position>/<company>" (PositionActionsBackend.cpp); the segments
// are deciphered with the server's key.
void installPositionSharePage(BackendServer& server, std::shared_ptr<DemoData> data);
// A shared link's segment back to its cipher text: percent escapes undone, then "@" back to "/"
// (PositionActionsBackend.cpp).
std::string unescapeSegment(std::string_view segment);
// Text for an HTML page: "<", ">", "&" and '"' escaped (PositionActionsBackend.cpp).
std::string escapeHtml(const std::string& value);
// The seeker's home tab: its carousel, tiles and recommended positions, the career objective and
// the resume refresh (SeekerHomeBackend.cpp).
EndpointTable seekerHomeEndpoints();
// The home tabs' carousel pages ("paList") and hot tiles ("hotList") of home.json, their images
// and web pages addressed on this server (SeekerHomeBackend.cpp).
nlohmann::json homeCarouselPages(const Context& context);
nlohmann::json homeHotTiles(const Context& context);
// The company's home tab: banner, popular talents and hot ads, refreshing all its positions
// (CompanyHomeBackend.cpp).
EndpointTable companyHomeEndpoints();

// The community: a single status with its comments, likes, collecting, deleting, shielding and
// reporting (CommunityBackend.cpp); the page a shared status link opens and the status
// pictures, scaled on request, from the data folder's "photos" (installCommunityPages).
EndpointTable communityEndpoints();
// The comment, mention and like messages (CommunityMessagesBackend.cpp).
EndpointTable communityMessagesEndpoints();
void installCommunityPages(BackendServer& server, std::shared_ptr<DemoData> data,
                           const std::string& dataFolder);
// Whether the id names a person or company of the demo world who can be followed: an account,
// a company of companies.json or a person of community.json (CommunityBackend.cpp).
bool communityUserExists(const Context& context, const std::string& userId);
// A user of the community as others see it: an account (its login name, signature and level),
// a company of companies.json (its name) or a person of community.json's "people" ("UserName",
// "Signature", "LevelName"), each with the portrait portraitAddress gives; nullopt for any other
// id (CommunityBackend.cpp). A person's gender is the one the resume states, else the "Gender"
// of the person's record ("people", contacts.json's "users").
struct CommunityUser {
    std::string name;
    std::string portrait;  // its address, or empty
    std::string signature;
    std::string levelName;
    std::string gender;  // "0" female, "1" male; "" for a company
};
std::optional<CommunityUser> communityUser(const Context& context, const std::string& id);
// Whether the id is a company's: a company account or a company of companies.json.
bool isCompanyId(const Context& context, const std::string& id);
// The follow and fan lists and the blocked users (CommunityFollowBackend.cpp).
EndpointTable communityFollowEndpoints();
// Gives the demo users community.json's "follows" and "shields" (CommunityFollowBackend.cpp).
void seedFollows(DemoData& data);
// The gold-coin and experience histories, the lottery, the recommendation activity and the
// activity rules (RewardsBackend.cpp).
EndpointTable rewardsEndpoints();

// The IM-contacts world of the messaging screens: users, friends, groups, friend and join
// requests (MessagingContactsBackend.cpp).
EndpointTable messagingContactsEndpoints();
// The chat rooms: industry classes, rooms per class, members, dismissal (ChatRoomsBackend.cpp).
EndpointTable chatRoomsEndpoints();
// Ends the friendship of the two users, if they are friends (an unfollow of a friend does);
// callers hold the data's mutex.
void endFriendship(DemoData& data, const std::string& userId, const std::string& otherId);
// The profile of contacts.json under that id (UserName, Signature, Land, LevelId); nullptr when
// there is none.
const nlohmann::json* contactsProfile(const DemoData& data, const std::string& userId);

// The seeker's resume editors: personal information, job intention, education and work
// experience, signature (ResumeBackend.cpp).
EndpointTable resumeEndpoints();
// Gives the seekers of resumes.json their resumes: {"resumes": [{"UserId", "personal": {...},
// "objective": {...}, "educationInfo": [...], "workExperienceInfo": [...]}]} (ResumeBackend.cpp).
void seedResumes(DemoData& data);
// The whole resume of a seeker as the resume pages receive it (the personal information, the
// intention, the entries, the account's signature, the portrait); null when userId names no
// seeker (ResumeBackend.cpp).
nlohmann::json fullResume(const Context& context, const std::string& userId);
// How complete a seeker's resume is, as the personal centre's note tells it: the share of its
// parts that are filled (portrait, personal information, job intention, education, work,
// self-introduction) and the names of those that are not (ResumeBackend.cpp).
struct ResumeCompleteness {
    int percent = 0;
    std::vector<std::string> missing;
};
// nullopt for a user without a resume (a company, a visitor who never wrote one).
std::optional<ResumeCompleteness> resumeCompleteness(const Context& context, const std::string& userId);
// "简历完整度80%：补充工作经历和自我介绍，完整度可达100%，更容易被企业看到", or what a complete one
// gets.
std::string completenessNote(const ResumeCompleteness& completeness);
// The portrait and logo upload and an application's course (ResumeOverviewBackend.cpp).
EndpointTable resumeOverviewEndpoints();
// The signed-in account's record and the counts of the personal centres
// (CompanyCentreBackend.cpp).
EndpointTable companyCentreEndpoints();
// The account's record as the login and the member information answer it: accounts.json's, with
// the portrait's address and the counts of follows, fans and statuses taken from the community
// as it is now (CompanyCentreBackend.cpp).
nlohmann::json memberRecord(const Context& context, const Account& account);
// Keeps the request's file part "image" (a JPEG of at most 2 MB) as an uploaded portrait whose
// name starts with owner, and gives its address on the host the request came in on; a missing,
// not JPEG or too large part gives nullopt and the refusal to answer in `refusal`. Callers hold
// the data's mutex (ResumeOverviewBackend.cpp).
std::optional<std::string> storeUploadedPortrait(const Context& context, const std::string& owner,
                                                 nlohmann::json& refusal);
// Serves the uploaded portraits at "/portraits/<name>" (ResumeOverviewBackend.cpp).
void installPortraitPages(BackendServer& server, std::shared_ptr<DemoData> data);

// The seeker's applications: applied positions, the resume-state lists, interview details,
// refusal and evaluation, the interview letters (ResumeStateBackend.cpp).
EndpointTable resumeStateEndpoints();
// Gives the demo seekers the applications, states and letters of applications.json; each
// application is an applied-position mark as well (ResumeStateBackend.cpp).
void seedApplications(DemoData& data);
// Gives the demo company the collected resumes of applications.json ("collected").
void seedCollectedResumes(DemoData& data);
// MyCollectionCVInfos, DelMyCollectionCVInfos and SearchCVInformation.
EndpointTable companyResumeSearchEndpoints();

// The moment `days` after the date of `nowMillis` (negative: before) at the local time
// "HH:mm[:ss]"; when an application's state last moved; when its interview is; each from the
// moment a move wrote, else from the seeded days (the interview's as `schedule` places them)
// (ResumeStateBackend.cpp).
int64_t dayAt(int64_t nowMillis, int days, const std::string& time);
// A moment the data gives in whole days before the demo world's start: on that day at the local
// time of day `time` ("HH:mm[:ss]") when given, else at the start's own time of day, placed as
// every seed is (seededMoment) (ResumeStateBackend.cpp).
int64_t daysBeforeStart(const DemoClock& clock, long days, const std::string& time);
// The same seed's span before the start, before it is placed (DemoClock::seeded).
int64_t daySeedSpan(const DemoClock& clock, long days, const std::string& time);
int64_t applicationOperatedAt(const DemoData& data, const nlohmann::json& state);
// How many rows the caller's resume-state lists hold (GetEmploymentMessage's ResumeType 1, 2 and
// 3): viewed, interviews, all (ResumeStateBackend.cpp).
struct ResumeStateCounts {
    long viewed = 0;
    long interviews = 0;
    long all = 0;
};
ResumeStateCounts resumeStateCounts(const Context& context);
int64_t interviewAt(const DemoData& data, const nlohmann::json& interview);

// A company's side of the candidates: a resume as a company reads it, the moves of an
// application between its states, interviews and letters, collecting resumes and the positions
// a candidate may be invited to (CompanyResumeBackend.cpp).
EndpointTable companyResumeEndpoints();
// The whole resume of a seeker as anyone but its owner receives it: fullResume without the
// phone number when the owner hides it (IsSecrecy); null when userId names no seeker.
nlohmann::json resumeForOthers(const Context& context, const std::string& userId);
// Of the applications to a position: how many were delivered, how many the company has not
// viewed yet, how many came today (by the demo clock's day).
struct ApplicationCounts {
    long delivered = 0;
    long unread = 0;
    long today = 0;
};
ApplicationCounts applicationCounts(const DemoData& data, const std::string& positionId);
// How many rows the calling company's resume lists hold (GetRecruitmentMessage): pending (states
// 1-3), all, and the arranged interviews of every day; and how many of them were delivered on the
// demo clock's day (CompanyResumeBackend.cpp).
struct CompanyResumeCounts {
    long pending = 0;
    long all = 0;
    long interviews = 0;
    long deliveredToday = 0;
};
CompanyResumeCounts companyResumeCounts(const Context& context);
// The steps an application went through, the latest first, as GetResumeCourse answers them;
// empty when the user has no state for that position (CompanyResumeBackend.cpp).
nlohmann::json applicationCourse(DemoData& data, const std::string& userId, const std::string& positionId);
// Moves an application (its state in applicationStates) to `status`, with the step's name and
// the text the seeker sees, now by the demo clock.
void moveApplication(DemoData& data, nlohmann::json& state, int status, const std::string& step);

// The address of the web file "<Controller>/<name>" (for instance "Images/ad-1.png") on the
// server the request came in on, as the app will load it: "http://<host>/home/api/<path>".
// A text that is an address already ("...://...") is kept as it is.
std::string webAddress(const BackendRequest& request, const std::string& path);
// The same on the backend at origin ("http://<host>:<port>"), for the services beside it.
std::string webAddressAt(const std::string& origin, const std::string& path);
// Whether the data folder has the web file "<Controller>/<name>".
bool hasWebFile(const DemoData& data, const std::string& path);
// The content type a web file of the data is served with, by its name's extension.
const char* webContentType(const std::string& fileName);
// The portrait of a person or company of the demo world as the app loads it, the one source
// of every answer that shows one: an account's HeadPortraitPath (an upload's address, or a web
// file of the data such as "Portraits/238514.png"); for anyone else, and an account that names
// none, the web file "Portraits/<id>.png" when the data has it. "" when there is none.
std::string portraitAddress(const Context& context, const std::string& userId);
// The host and port the app reached this backend at, as its request named them (its first Host
// header); "127.0.0.1" when it names none.
std::string hostOf(const BackendRequest& request);

// Reads a JSON file; on failure `error` says which file and why.
bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& error);

}  // namespace sandbox
