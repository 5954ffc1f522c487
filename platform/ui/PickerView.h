#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PickerWheels.h"
#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
  public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& pickerView) { return 1; }
    virtual int pickerViewNumberOfRowsInComponent(PickerView& pickerView, int component) { return 0; }
};

class PickerViewDelegate {
  public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> pickerViewTitleForRowForComponent(PickerView& pickerView, int row,
                                                                         int component) {
        return std::nullopt;
    }
    virtual void pickerViewDidSelectRowInComponent(PickerView& pickerView, int row, int component) {}
    virtual std::optional<double> pickerViewRowHeightForComponent(PickerView& pickerView, int component) {
        return std::nullopt;
    }
    virtual std::optional<double> pickerViewWidthForComponent(PickerView& pickerView, int component) {
        return std::nullopt;
    }
};

// Wheels side by side, one per component, each showing its selected row in the middle band.
// A tap on a row above or below the band, a drag and the mouse wheel (PickerWheels) turn a
// wheel and tell the delegate of the row it rests on; selecting in code tells nobody.
class PickerView : public View, public PickerWheels {
  public:
    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 32;

    explicit PickerView(Rect frame = {});
    std::string className() const override { return "PickerView"; }

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    bool showsSelectionIndicator = true;

    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    // -1 when the component has no rows.
    int selectedRowInComponent(int component);
    void selectRow(int row, int component, bool animated);
    void reloadAllComponents();
    void reloadComponent(int component);
    std::string titleForRow(int row, int component);

    // A spin that stops at row: selects it and tells the delegate (the test driver's pick).
    void selectRowByUser(int row, int component);
    // Where component's wheel is, and the band rows stop in.
    Rect rectForComponent(int component);
    Rect selectionBandRect() const;

    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  protected:
    int wheelAt(Point point) override;
    double wheelRowHeight(int component) override { return rowHeight(component); }
    std::pair<int, int> wheelReach(int component) override;
    void turnWheelByUser(int component, int rows) override;

  private:
    void ensureLoaded();
    double rowHeight(int component);
    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool loaded_ = false;
    std::vector<int> rows_;
    std::vector<int> selected_;
    std::optional<Point> touchStart_;
};

}  // namespace ui
