#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXConversationViewController.h"

class KQADView;
class PersonalDetailsPageViewController;

// What the app's friend, group and chat-room conversations add to the kit's screen: the ad
// banner of their placement above the messages, the information button in the bar, and the
// person's details page behind every tapped portrait. The banner is asked for once, when the
// view loads; while it shows, the messages start its height lower and are that much shorter,
// and closing it gives the space back. Main thread only.
class BannerConversationViewController : public VXConversationViewController {
  public:
    static constexpr const char* kInfoIcon = "infoIcon";

    void viewDidLoad() override;
    // Opens the tapped user's details page, set up as the subclass says.
    void didTapCellPortrait(const std::string& userId) override;

    // The banner, asked for since the view loaded (shown or not); null before.
    [[nodiscard]] const std::shared_ptr<KQADView>& adView() const { return adView_; }

  protected:
    // The banner placement's type code.
    [[nodiscard]] virtual std::string adType() const = 0;
    // What the information button does.
    virtual void infoButtonTapped() = 0;
    // Sets up the details page of userId before its view loads.
    virtual void prepareDetails(PersonalDetailsPageViewController& page, const std::string& userId) = 0;

    // The details page of userId, set up by prepareDetails and pushed.
    void pushDetails(const std::string& userId);
    // The report record of a member met in this conversation: from where ("1" a group, "2" a
    // chat room), this conversation's id, no report text.
    void prepareMemberReport(PersonalDetailsPageViewController& page, const std::string& userId,
                             const std::string& reportFrom) const;

  private:
    void addInfoButton();
    void loadBanner();

    std::shared_ptr<KQADView> adView_;
};
