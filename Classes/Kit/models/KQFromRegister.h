#pragma once

// A screen that a finished registration opens and that behaves differently then (the
// personal-information form offers to skip and leads on to the job intention). The
// registration finds it with dynamic_cast, so that it need not know the screen's class.
class KQFromRegister {
  public:
    virtual ~KQFromRegister() = default;
    virtual void setIsFromRegister(bool isFromRegister) = 0;
};
