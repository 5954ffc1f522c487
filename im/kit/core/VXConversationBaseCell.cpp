/*
 * Keeps the shown row by shared ownership and draws nothing itself; the destructor ends
 * observations whose handlers would otherwise run on a destroyed cell.
 */
#include "im/kit/core/VXConversationBaseCell.h"

#include "im/kit/core/VXConversationModel.h"
#include "platform/base/NotificationCenter.h"

VXConversationBaseCell::VXConversationBaseCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

VXConversationBaseCell::~VXConversationBaseCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void VXConversationBaseCell::setDataModel(const std::shared_ptr<VXConversationModel>& model) { model_ = model; }
