#pragma once

#include <optional>
#include <string>

#include "im/kit/conversation/VXMessageModel.h"

// The model of every message of a customer-service conversation: tells whether a robot answer
// asks the user to rate it (resolved or not).
class VXCustomServiceMessageModel : public VXMessageModel {
  public:
    void initWithMessage(const VXMessage& message) override;
    void initWithMessage(const VXMessageModel& model) override;

    // YES only for a received text of a customer-service conversation, not yet evaluated, whose
    // content's extra is a JSON object with a true "robotEva"; then evaluateId takes its "sid".
    // Computed on every read.
    [[nodiscard]] bool isNeedEvaluate();
    // One way: isNeedEvaluate answers NO from now on.
    void disableEvaluate() { ignoreEvaluate = true; }

    // The knowledge id sent with a robot rating.
    std::optional<std::string> evaluateId;
    bool ignoreEvaluate = false;
};
