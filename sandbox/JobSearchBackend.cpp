// The demo backend's job search: the hot names and job classes, the position search with its
// filters, sort orders and pages, collecting and applying to positions, and the count of new
// positions behind the search tab's badge.
//
// positions.json (written by tools/positions/make_positions.py) holds the hot names
// ("popularJob"), the classes ("jobtypeList") and the positions. A position holds its own
// fields and its company's id; an answer adds the company's fields from companies.json. It was
// published "DaysAgo" days before the demo world started, at a time of day its id gives
// (seededTimeOfDay, DemoData::clock).
//
// How the search reads its headers (each empty or absent header leaves its filter out):
//   PostName        the keyword: a part of the title, of the title's class or of the company
//                   name, Latin letters in any case.
//   PostCity        a part of the position's area ("广东-深圳 福田区"); one trailing "省" or "市"
//                   is dropped first, so "深圳", "深圳市", "广东省" and "福田区" all match it.
//   RecentlyTime    published today or on one of that many days before (whole days, as the
//                   lists show the dates).
//   ExperienceYear, AcademicRequirements, JobType, CompanyType, CompanySize
//                   the same option text as the position's (or its company's) field: the texts
//                   of the app's option lists, which the demo data uses (全职, 兼职, 实习;
//                   应届毕业生, 1年 ... 10年以上; 初中 ... 硕士; 民营企业, 三资企业; 1-20人,
//                   101-500人, 501-1000人). A position that asks nothing (an empty field) is
//                   found only without that filter.
//   MonPayroll, DayPayroll, HourPayroll
//                   one per pay kind, told by the unit of the position's pay ("元/月", "元/天",
//                   "元/小时"; "面议" counts as monthly without an amount, "元/年" as monthly
//                   with a twelfth of its amounts): "-1" leaves that kind
//                   out, "0" takes all of it, "a-b" the positions whose range meets a to b yuan
//                   ("面议" never meets a range).
//   Latitude, Longitude
//                   the searcher's BD-09 coordinates: every item gets `distance`, kilometres as
//                   a decimal. They filter nothing (the nearby switch shows the distances).
//   SearchType      the order, one of GetSmartsort's four: "1" (or none, or any other value)
//                   authenticated companies first, then the newest; "2" the nearest first (the
//                   default order without coordinates); "3" the newest first; "4" the best paid
//                   first, by the top of the range as a month (a day 22 times, an hour 176
//                   times), "面议" last. Ties go by the position id.
//   OperateType, CreateDateTime, PageIndex, PageSize
//                   "more" pages through the positions published at or before CreateDateTime
//                   (the `timeFlag` of an earlier answer; all of them when it is empty), so a
//                   position published meanwhile does not shift the pages; "new" gives the
//                   first PageSize of those published after it. PageSize is at most 200.
// Only open positions are found (a company closes one with PostStatus "2"); collecting and
// applying take a closed one all the same, as its page still opens from what a seeker holds.
// The answer carries `Count`, the number of matching positions in all pages, and `timeFlag`,
// now as "yyyy-MM-dd HH:mm:ss". A page without items is refused (status "0") with `Count` all
// the same, which is how the app tells an empty search from the end of the list.
//
// Dates are local time, as the app writes them on the same machine.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

using fields::text;

// The search's pages (see the top of this file).
constexpr PagePolicy kSearchPaging{.anchor = PagePolicy::Anchor::NewOrMore};

std::optional<double> decimal(const std::string& value) {
    if (value.empty()) return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::string lowerLatin(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return value;
}

bool endsWith(const std::string& value, std::string_view end) {
    return value.size() >= end.size() && value.compare(value.size() - end.size(), end.size(), end) == 0;
}

// The pieces of a comma list, blanks around them trimmed, empty pieces left out.
std::vector<std::string> commaList(const std::string& value) {
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    while (begin <= value.size()) {
        std::size_t end = value.find(',', begin);
        if (end == std::string::npos) end = value.size();
        std::string piece = value.substr(begin, end - begin);
        piece.erase(0, piece.find_first_not_of(' '));
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) pieces.push_back(std::move(piece));
        begin = end + 1;
    }
    return pieces;
}

// --- Positions.

enum class PayKind { Monthly, Daily, Hourly, Unknown };

struct Pay {
    PayKind kind = PayKind::Unknown;
    bool negotiable = false;  // "面议"
    long low = 0;
    long high = 0;

    // The top of the range as a month's pay, for the best-paid order; -1 without an amount.
    [[nodiscard]] long monthlyTop() const {
        if (negotiable || kind == PayKind::Unknown) return -1;
        return kind == PayKind::Monthly ? high : kind == PayKind::Daily ? high * 22 : high * 176;
    }
};

// "a-b元/月", "a元/天", "面议" ...; a pay that reads otherwise has no kind.
Pay payOf(const std::string& payroll) {
    Pay pay;
    if (payroll == "面议") {
        pay.kind = PayKind::Monthly;
        pay.negotiable = true;
        return pay;
    }
    const std::size_t yuan = payroll.find("元");
    if (yuan == std::string::npos) return pay;
    const std::string unit = payroll.substr(yuan + std::string_view("元").size());
    const std::string amount = payroll.substr(0, yuan);
    const std::size_t dash = amount.find('-');
    const auto low = wholeNumber(std::string_view(amount).substr(0, dash));
    const auto high =
        dash == std::string::npos ? low : wholeNumber(std::string_view(amount).substr(dash + 1));
    if (!low || !high) return pay;
    pay.low = *low;
    pay.high = *high;
    if (unit == "/年") {
        // A yearly pay is searched and ordered as its monthly share.
        pay.low /= 12;
        pay.high /= 12;
        pay.kind = PayKind::Monthly;
        return pay;
    }
    pay.kind = unit == "/月"     ? PayKind::Monthly
               : unit == "/天"   ? PayKind::Daily
               : unit == "/小时" ? PayKind::Hourly
                                 : PayKind::Unknown;
    return pay;
}

// One pay kind's header: "-1" off, "0" (or nothing) any amount, "a-b" a range in yuan.
struct PayFilter {
    bool off = false;
    bool any = true;
    long low = 0;
    long high = 0;

    [[nodiscard]] bool admits(const Pay& pay) const {
        if (off) return false;
        if (any) return true;
        return !pay.negotiable && pay.low <= high && pay.high >= low;
    }
};

std::optional<PayFilter> payFilter(const std::string& value) {
    PayFilter filter;
    if (value.empty() || value == "0") return filter;
    filter.any = false;
    if (value == "-1") {
        filter.off = true;
        return filter;
    }
    const std::size_t dash = value.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const auto low = wholeNumber(std::string_view(value).substr(0, dash));
    const auto high = wholeNumber(std::string_view(value).substr(dash + 1));
    if (!low || !high || *low < 0 || *low > *high) return std::nullopt;
    filter.low = *low;
    filter.high = *high;
    return filter;
}

struct Position {
    const nlohmann::json* record = nullptr;
    const nlohmann::json* company = nullptr;
    int64_t published = 0;
    Pay pay;
    std::optional<double> latitude;
    std::optional<double> longitude;
    double distance = -1;  // kilometres from the searcher, when known

    [[nodiscard]] std::string id() const { return text(*record, "ID"); }
    [[nodiscard]] std::string companyId() const { return text(*record, "CompanyId"); }
    [[nodiscard]] bool authenticated() const { return text(*company, "DisplayTag") == "认证企业"; }
};

// Every position of positions.json whose company is in companies.json; with Listing::Open only
// the open ones.
std::vector<Position> allPositions(const Context& context, Listing listing) {
    std::vector<Position> positions;
    const nlohmann::json* records = fileArray(context, "positions.json", "positions");
    const nlohmann::json* companies = fileArray(context, "companies.json", "companies");
    if (!records || !companies) return positions;
    for (const auto& record : *records) {
        if (!record.is_object() || (listing == Listing::Open && !positionOpen(record))) continue;
        const std::string companyId = text(record, "CompanyId");
        auto company = std::find_if(companies->begin(), companies->end(), [&](const nlohmann::json& c) {
            return c.is_object() && text(c, "CompanyId") == companyId;
        });
        if (company == companies->end() || text(record, "ID").empty()) continue;
        Position position;
        position.record = &record;
        position.company = &*company;
        position.published = positionPublishedAt(context.data, record);
        position.pay = payOf(text(record, "Payroll"));
        position.latitude = decimal(text(record, "Latitude"));
        position.longitude = decimal(text(record, "Longitude"));
        positions.push_back(position);
    }
    return positions;
}

const Position* findPosition(const std::vector<Position>& positions, const std::string& id) {
    auto it =
        std::find_if(positions.begin(), positions.end(), [&](const Position& p) { return p.id() == id; });
    return it == positions.end() ? nullptr : &*it;
}

bool marked(const std::map<std::string, std::vector<DemoData::PositionMark>>& marks,
            const std::string& userId, const std::string& positionId) {
    auto it = marks.find(userId);
    return it != marks.end() && std::any_of(it->second.begin(), it->second.end(),
                                            [&](const auto& mark) { return mark.positionId == positionId; });
}

// A position as the lists receive it: its own fields, its company's and the caller's marks.
nlohmann::json listItem(const Context& context, const Position& position) {
    nlohmann::json item = *position.record;
    item.erase("CompanyId");
    item.erase("JobClass");
    item.erase("DaysAgo");
    // What only the posting company sees of its position.
    for (const char* key : {"PublishedAt", "PostStatus", "DeliveryCount", "NewCount"}) item.erase(key);
    const nlohmann::json& company = *position.company;
    item["CreateDateTime"] = localTimeText(position.published, "%Y-%m-%d");
    item["FromCompanyId"] = position.companyId();
    for (const char* key : {"CompanyName", "CompanyInformation", "Address", "CompanyType", "CompanySize",
                            "DisplayTag", "Website"}) {
        item[key] = text(company, key);
    }
    item["CompanyEmail"] = text(company, "Email");
    item["PostEmail"] = text(company, "Email");
    item["PostPhone"] = positionPhone(*position.record, &company);
    item["IsSecrecy"] = false;
    item["CompanyUrl"] = text(company, "CompanyUrl");
    const std::string userId = context.account ? context.account->userId() : std::string();
    item["IsCollect"] = marked(context.data.collectedPositions, userId, position.id()) ? "True" : "False";
    item["IsApply"] = marked(context.data.appliedPositions, userId, position.id()) ? "True" : "False";
    if (position.distance >= 0) {
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.2f", position.distance);
        item["distance"] = distance;
    }
    return item;
}

// Great-circle distance in kilometres.
double kilometres(double latitude1, double longitude1, double latitude2, double longitude2) {
    constexpr double kEarthRadius = 6371.0;
    constexpr double kRadians = std::numbers::pi / 180.0;
    const double dLatitude = (latitude2 - latitude1) * kRadians;
    const double dLongitude = (longitude2 - longitude1) * kRadians;
    const double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
                     std::cos(latitude1 * kRadians) * std::cos(latitude2 * kRadians) *
                         std::sin(dLongitude / 2) * std::sin(dLongitude / 2);
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

struct Search {
    std::string keyword;  // lower-case Latin letters
    std::string area;
    std::optional<long> days;
    std::string experience, education, jobType, companyType, companySize;
    PayFilter monthly, daily, hourly;
    std::optional<double> latitude, longitude;
    std::string order;

    [[nodiscard]] bool matches(const Position& position, int64_t now) const {
        const nlohmann::json& record = *position.record;
        if (!keyword.empty() && lowerLatin(text(record, "PostName")).find(keyword) == std::string::npos &&
            lowerLatin(text(record, "JobClass")).find(keyword) == std::string::npos &&
            lowerLatin(text(*position.company, "CompanyName")).find(keyword) == std::string::npos) {
            return false;
        }
        if (!area.empty() && text(record, "Area").find(area) == std::string::npos) return false;
        if (days && position.published < dayAt(now, -int(std::min(*days, 36500L)), "00:00")) return false;
        const auto sameOption = [](const std::string& wanted, const std::string& value) {
            return wanted.empty() || wanted == value;
        };
        if (!sameOption(experience, text(record, "ExperienceYear")) ||
            !sameOption(education, text(record, "AcademicRequirements")) ||
            !sameOption(jobType, text(record, "JobType")) ||
            !sameOption(companyType, text(*position.company, "CompanyType")) ||
            !sameOption(companySize, text(*position.company, "CompanySize"))) {
            return false;
        }
        switch (position.pay.kind) {
            case PayKind::Monthly:
                return monthly.admits(position.pay);
            case PayKind::Daily:
                return daily.admits(position.pay);
            case PayKind::Hourly:
                return hourly.admits(position.pay);
            case PayKind::Unknown:
                return true;
        }
        return true;
    }
};

// An optional header: "" when absent; one that does not decipher is an error (MissingValue).
std::string optionalHeader(const BackendRequest& request, const std::string& name) {
    return request.has(name) ? request.value(name) : std::string();
}

// The search the headers ask for; nullopt with `error` set for a value that does not read.
std::optional<Search> searchOf(const BackendRequest& request, std::string& error) {
    Search search;
    search.keyword = lowerLatin(optionalHeader(request, "PostName"));
    search.area = optionalHeader(request, "PostCity");
    for (std::string_view end : {std::string_view("省"), std::string_view("市")}) {
        if (search.area.size() > end.size() && endsWith(search.area, end)) {
            search.area.erase(search.area.size() - end.size());
            break;
        }
    }
    const std::string recently = optionalHeader(request, "RecentlyTime");
    if (!recently.empty()) {
        search.days = wholeNumber(recently);
        if (!search.days || *search.days < 0) {
            error = "发布时间有误";
            return std::nullopt;
        }
    }
    search.experience = optionalHeader(request, "ExperienceYear");
    search.education = optionalHeader(request, "AcademicRequirements");
    search.jobType = optionalHeader(request, "JobType");
    search.companyType = optionalHeader(request, "CompanyType");
    search.companySize = optionalHeader(request, "CompanySize");
    const std::pair<const char*, PayFilter*> payHeaders[] = {
        {"MonPayroll", &search.monthly}, {"DayPayroll", &search.daily}, {"HourPayroll", &search.hourly}};
    for (const auto& [name, filter] : payHeaders) {
        const auto parsed = payFilter(optionalHeader(request, name));
        if (!parsed) {
            error = "薪资条件有误";
            return std::nullopt;
        }
        *filter = *parsed;
    }
    const std::string latitude = optionalHeader(request, "Latitude");
    const std::string longitude = optionalHeader(request, "Longitude");
    if (!latitude.empty() || !longitude.empty()) {
        search.latitude = decimal(latitude);
        search.longitude = decimal(longitude);
        if (!search.latitude || !search.longitude || std::fabs(*search.latitude) > 90 ||
            std::fabs(*search.longitude) > 180) {
            error = "位置信息有误";
            return std::nullopt;
        }
    }
    search.order = optionalHeader(request, "SearchType");
    return search;
}

void sortPositions(std::vector<Position*>& list, const std::string& order, bool located) {
    const auto newest = [](const Position* a, const Position* b) {
        if (a->published != b->published) return a->published > b->published;
        return a->id() < b->id();
    };
    if (order == "2" && located) {
        std::sort(list.begin(), list.end(), [&](const Position* a, const Position* b) {
            if (a->distance != b->distance) return a->distance < b->distance;
            return newest(a, b);
        });
    } else if (order == "3") {
        std::sort(list.begin(), list.end(), newest);
    } else if (order == "4") {
        std::sort(list.begin(), list.end(), [&](const Position* a, const Position* b) {
            if (a->pay.monthlyTop() != b->pay.monthlyTop()) return a->pay.monthlyTop() > b->pay.monthlyTop();
            return newest(a, b);
        });
    } else {
        std::sort(list.begin(), list.end(), [&](const Position* a, const Position* b) {
            if (a->authenticated() != b->authenticated()) return a->authenticated();
            return newest(a, b);
        });
    }
}

// The positions of the listing that keep takes, newest first (as the search's order "3"), at most
// count of them, as the lists receive them.
std::vector<nlohmann::json> newestItems(const Context& context, Listing listing,
                                        const std::function<bool(const Position&)>& keep,
                                        std::size_t count = std::numeric_limits<std::size_t>::max()) {
    std::vector<Position> positions = allPositions(context, listing);
    std::vector<Position*> kept;
    for (Position& position : positions) {
        if (keep(position)) kept.push_back(&position);
    }
    sortPositions(kept, "3", false);
    std::vector<nlohmann::json> items;
    for (std::size_t i = 0; i < kept.size() && i < count; ++i) items.push_back(listItem(context, *kept[i]));
    return items;
}

// MemberContacts/SearchJobOffersMore: see the top of this file.
nlohmann::json searchJobOffers(const Context& context) {
    const BackendRequest& request = context.request;
    std::string error;
    const auto search = searchOf(request, error);
    if (!search) return envelope("0", error);

    const AskedPage asked(request, kSearchPaging);
    if (!asked.page) return envelope("0", asked.refusal);

    const int64_t now = context.data.clock.now();
    const bool located = search->latitude.has_value();
    std::vector<Position> positions = allPositions(context, Listing::Open);
    std::vector<Position*> matches;
    for (Position& position : positions) {
        if (!search->matches(position, now)) continue;
        if (located && position.latitude && position.longitude) {
            position.distance =
                kilometres(*search->latitude, *search->longitude, *position.latitude, *position.longitude);
        }
        matches.push_back(&position);
    }
    const std::size_t count = matches.size();
    sortPositions(matches, search->order, located);

    nlohmann::json items = asked.page->cut(
        count, [&](std::size_t i) { return listItem(context, *matches[i]); },
        [&](std::size_t i) { return matches[i]->published; });
    auto answer = items.empty() ? envelope("0", count ? "没有更多数据了" : "没有找到相关职位")
                                : envelope("1", "", std::move(items));
    asked.page->answerCount(answer, count);
    answer["timeFlag"] = localTimeText(now);
    return answer;
}

// MemberContacts/GetpPopularAndJobClass: the hot names and the classes of positions.json.
nlohmann::json popularAndJobClass(const Context& context) {
    const nlohmann::json* hot = fileArray(context, "positions.json", "popularJob");
    const nlohmann::json* classes = fileArray(context, "positions.json", "jobtypeList");
    if (!hot || !classes) return envelope("0", "暂无职位分类");
    nlohmann::json entry = nlohmann::json::object();
    entry["popularJob"] = *hot;
    entry["jobtypeList"] = *classes;
    return envelope("1", "", nlohmann::json::array({entry}));
}

// MemberContacts/GetSmartsort: the four orders the search knows (see the top of this file).
nlohmann::json smartsort(const Context&) {
    nlohmann::json orders = nlohmann::json::array();
    for (const auto& [name, value] : {std::pair{"智能排序", "1"}, std::pair{"距离最近", "2"},
                                      std::pair{"最新发布", "3"}, std::pair{"薪资最高", "4"}}) {
        orders.push_back({{"KeyUrl", name}, {"KeyValue", value}});
    }
    return envelope("1", "", orders);
}

// Adds to `marks` those of `positions` the user has not marked yet, stamped now.
void mark(const Context& context, std::map<std::string, std::vector<DemoData::PositionMark>>& marks,
          const std::vector<const Position*>& positions) {
    const std::string userId = context.account->userId();
    const int64_t now = context.data.clock.now();
    for (const Position* position : positions) {
        if (marked(marks, userId, position->id())) continue;
        marks[userId].push_back({position->id(), position->companyId(), now});
    }
}

// MemberContacts/CollectionJobs: `PositionManagementId` is one id or a comma list; all of them
// must be positions, else nothing is kept. Collecting a position again changes nothing.
nlohmann::json collectionJobs(const Context& context) {
    const auto ids = commaList(context.request.value("PositionManagementId"));
    if (ids.empty()) return envelope("0", "请选择您要收藏的职位");
    const auto positions = allPositions(context, Listing::All);
    std::vector<const Position*> chosen;
    for (const auto& id : ids) {
        const Position* position = findPosition(positions, id);
        if (!position) return envelope("0", "职位不存在或已下架");
        chosen.push_back(position);
    }
    mark(context, context.data.collectedPositions, chosen);
    return envelope("1", "收藏成功");
}

// MemberContacts/AddReceiveCV: `ToCompanyId` and `PositionManagementId` are one id or comma
// lists of the same length, each company the one that posted the position beside it; anything
// else keeps nothing. A position its company has closed takes no new application (a favourite
// or an open details page still offers it). Applying again changes nothing.
nlohmann::json addReceiveCV(const Context& context) {
    const auto companies = commaList(context.request.value("ToCompanyId"));
    const auto ids = commaList(context.request.value("PositionManagementId"));
    if (ids.empty()) return envelope("0", "请选择您要申请的职位");
    if (companies.size() != ids.size()) return envelope("0", "申请的职位与企业不符");
    const auto positions = allPositions(context, Listing::All);
    const std::string userId = context.account->userId();
    std::vector<const Position*> chosen;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Position* position = findPosition(positions, ids[i]);
        if (!position) return envelope("0", "职位不存在或已下架");
        if (position->companyId() != companies[i]) return envelope("0", "申请的职位与企业不符");
        if (!positionOpen(*position->record) &&
            !marked(context.data.appliedPositions, userId, position->id()))
            return envelope("0", "该职位已停止招聘，不能再申请");
        chosen.push_back(position);
    }
    mark(context, context.data.appliedPositions, chosen);
    return envelope("1", "申请成功");
}

// CommunityContacts/NewMessageRemind: how many open positions were published after
// `lastOperateTimeForRecruit` ("yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd").
nlohmann::json newMessageRemind(const Context& context) {
    const auto since = localMillis(context.request.value("lastOperateTimeForRecruit"));
    if (!since) return envelope("0", "时间格式有误");
    const auto positions = allPositions(context, Listing::Open);
    const auto count = std::count_if(positions.begin(), positions.end(),
                                     [&](const Position& position) { return position.published > *since; });
    nlohmann::json entry = nlohmann::json::object();
    entry["NewPositionTotalCount"] = count;
    return envelope("1", "", nlohmann::json::array({entry}));
}

constexpr Endpoint kJobSearchEndpoints[] = {
    {"MemberContacts", "GetpPopularAndJobClass", Access::SignedIn, &popularAndJobClass},
    {"MemberContacts", "SearchJobOffersMore", Access::SignedIn, &searchJobOffers},
    {"MemberContacts", "GetSmartsort", Access::SignedIn, &smartsort},
    {"MemberContacts", "CollectionJobs", Access::SignedIn, &collectionJobs},
    {"MemberContacts", "AddReceiveCV", Access::SignedIn, &addReceiveCV},
    {"CommunityContacts", "NewMessageRemind", Access::SignedIn, &newMessageRemind},
};

}  // namespace

std::vector<nlohmann::json> positionListItems(const Context& context, const std::vector<std::string>& ids) {
    const auto positions = allPositions(context, Listing::All);
    std::vector<nlohmann::json> items;
    items.reserve(ids.size());
    for (const auto& id : ids) {
        const Position* position = findPosition(positions, id);
        items.push_back(position ? listItem(context, *position) : nlohmann::json());
    }
    return items;
}

std::string positionPhone(const nlohmann::json& position, const nlohmann::json* company) {
    std::string own = fields::textOrNumber(position, "PostPhone");
    if (!own.empty() || !company) return own;
    return fields::textOrNumber(*company, "Tel");
}

EndpointTable jobSearchEndpoints() {
    return kJobSearchEndpoints;
}

std::vector<nlohmann::json> companyPositionItems(const Context& context, const std::string& companyId,
                                                 Listing listing) {
    return newestItems(context, listing,
                       [&](const Position& position) { return position.companyId() == companyId; });
}

std::vector<nlohmann::json> newestOpenPositionItems(const Context& context, std::size_t count) {
    return newestItems(
        context, Listing::Open, [](const Position&) { return true; }, count);
}

std::map<std::string, std::size_t> openPositionCounts(const Context& context) {
    std::map<std::string, std::size_t> counts;
    for (const Position& position : allPositions(context, Listing::Open)) ++counts[position.companyId()];
    return counts;
}

std::optional<bool> payrollMatches(const std::string& payroll, const std::string& monthly,
                                   const std::string& daily, const std::string& hourly) {
    const auto monthlyFilter = payFilter(monthly);
    const auto dailyFilter = payFilter(daily);
    const auto hourlyFilter = payFilter(hourly);
    if (!monthlyFilter || !dailyFilter || !hourlyFilter) return std::nullopt;
    const Pay pay = payOf(payroll);
    switch (pay.kind) {
        case PayKind::Monthly:
            return monthlyFilter->admits(pay);
        case PayKind::Daily:
            return dailyFilter->admits(pay);
        case PayKind::Hourly:
            return hourlyFilter->admits(pay);
        case PayKind::Unknown:
            return true;
    }
    return true;
}

std::string timeFlagText(int64_t millis) {
    return localTimeText(millis);
}

int64_t positionPublishedAt(const DemoData& data, const nlohmann::json& record) {
    const auto at = record.find("PublishedAt");
    if (at != record.end() && at->is_number_integer()) return at->get<int64_t>();
    const auto days = record.find("DaysAgo");
    return data.clock.dayBeforeStart(
        days != record.end() && days->is_number_integer() ? days->get<long>() : 0,
        seededTimeOfDay(fields::textOrNumber(record, "ID")));
}

}  // namespace sandbox
