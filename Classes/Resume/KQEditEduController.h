#pragma once

#include <memory>

#include "Classes/Resume/KQResumeEntryForm.h"

struct KQEduModel;

// The form editing one education entry ("编辑教育背景"): the list hands it the row's entry
// before it shows. The entry fills the form when it first appears; the entry itself is never
// changed here, the list's reload shows what was saved.
class KQEditEduController : public KQResumeEntryForm {
  public:
    static constexpr const char* kScene = "KQEditEduController";
    static constexpr const char* kPageName = "修改教育背景页";

    KQEditEduController();
    std::string className() const override { return "KQEditEduController"; }

    void setModel(std::shared_ptr<KQEduModel> model) { model_ = std::move(model); }
    [[nodiscard]] std::shared_ptr<KQEduModel> model() const { return model_; }

  protected:
    void setupUI() override;
    [[nodiscard]] std::optional<std::string> entryID() const override;

  private:
    std::shared_ptr<KQEduModel> model_;
    bool filled_ = false;
};
