#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

struct KQStatusModel;

// Reposting a status, opened by the status's repost button with the status. Writing and
// sending the repost come with the feed screens; until then it is an empty screen that says so.
class KQZhuanFaController : public ui::ViewController {
  public:
    std::string className() const override { return "KQZhuanFaController"; }
    void viewDidLoad() override;

    void setModel(std::shared_ptr<KQStatusModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQStatusModel>& model() const { return model_; }

  private:
    std::shared_ptr<KQStatusModel> model_;
};
