#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct KQSearResultModel;

namespace ui {
class ViewController;
}

// What the company pages share: the request for a company's open positions, and the two-line
// navigation title of the company lists.
class KQCompanyPositions {
  public:
    static constexpr const char* kController = "HomeContacts";
    static constexpr const char* kAction = "GetClientJobOffers";
    // One page, never another: the lists show at most this many positions.
    static constexpr int kPageSize = 200;

    using Items = std::vector<std::shared_ptr<KQSearResultModel>>;

    KQCompanyPositions() = delete;

    // Asks the home service for the first kPageSize positions of the company whose account id is
    // companyId (plain text). answered gets `userInfo` mapped to list items whatever the status
    // (none when it is missing); failed, when given, runs on a transport failure.
    static void request(const std::string& companyId, std::function<void(Items)> answered,
                        std::function<void()> failed);

    // The screen's navigation title: the first line in white 17 points and, when the second is
    // not empty, a line break and the second line in white 11 points, centred in a label of any
    // number of lines, 300 x 44 points.
    static void setupNavTitleWihtPreString(ui::ViewController& screen, const std::string& preString,
                                           const std::string& sufixString);
};
