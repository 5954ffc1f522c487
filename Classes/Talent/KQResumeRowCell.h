#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The row of a resume the company received, whichever list shows it: the position applied for,
// the candidate's name, sex and age, city, working years and education (as buttons), the expected
// salary, a time, and, with marks, the photo with the unread dot and the handling state. Each
// list's cell fills it from its own record.
class KQResumeRowCell : public ui::TableViewCell {
  public:
    static constexpr double kRowHeight = 126;

    KQResumeRowCell(std::string reuseIdentifier, bool withMarks);

    [[nodiscard]] std::shared_ptr<ui::Label> positonName() const { return positonName_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> gender() const { return gender_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> age() const { return age_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> NativeLand() const { return NativeLand_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> WorkYears() const { return WorkYears_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> EducationalBackground() const {
        return EducationalBackground_.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> Salary() const { return Salary_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> time() const { return time_.lock(); }
    // The photo, the unread dot and the state; none in a cell without marks.
    [[nodiscard]] std::shared_ptr<ui::ImageView> headPath() const { return headPath_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> redDot() const { return redDot_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> status() const { return status_.lock(); }

    void layoutSubviews() override;

  protected:
    // What a row shows; the buttons' texts without their leading blank.
    struct Texts {
        std::string positonName;
        std::string name;
        std::string gender;
        std::string age;
        std::string city;
        std::string workYears;
        std::string education;
        std::string salary;
        std::string time;
        std::string photo;
        bool unread = false;
        std::string status;
    };

    // Makes the outlets (the photo, dot and state only with marks).
    void build();
    // Fills every outlet, each time (a reused cell showed another record).
    void show(const Texts& texts);

  private:
    const bool withMarks_;
    std::weak_ptr<ui::Label> positonName_;
    std::weak_ptr<ui::Label> name_;
    std::weak_ptr<ui::Label> gender_;
    std::weak_ptr<ui::Label> age_;
    std::weak_ptr<ui::Button> NativeLand_;
    std::weak_ptr<ui::Button> WorkYears_;
    std::weak_ptr<ui::Button> EducationalBackground_;
    std::weak_ptr<ui::Label> Salary_;
    std::weak_ptr<ui::Label> time_;
    std::weak_ptr<ui::ImageView> headPath_;
    std::weak_ptr<ui::ImageView> redDot_;
    std::weak_ptr<ui::Label> status_;
};
