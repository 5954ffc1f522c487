#pragma once

#include <string>

// A form whose position row is filled by the position-class chooser (the job intention, the
// two work-experience forms, the company's posting form). The chooser finds the form below its
// first level with dynamic_cast and hands it the chosen leaf's name; the form keeps it where
// its own record wants it and shows it when it comes into view again. Through this interface
// the chooser needs none of the forms' libraries.
class KQPositionClassTarget {
  public:
    virtual ~KQPositionClassTarget() = default;
    // Called on the main thread just before the chooser pops back to the form.
    virtual void setChosenPositionClass(const std::string& name) = 0;
};
