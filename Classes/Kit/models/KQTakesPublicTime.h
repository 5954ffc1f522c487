#pragma once

#include <optional>
#include <string>

// A search form whose publication-time row the time chooser pushed above it writes into (the
// position and the resume search forms). The chooser finds it directly below itself with
// dynamic_cast; below any other screen its choice goes nowhere.
class KQTakesPublicTime {
  public:
    virtual ~KQTakesPublicTime() = default;
    // The window chosen ("近一周" ...); the form shows it when it appears again.
    virtual void setTime(std::optional<std::string> time) = 0;
};
