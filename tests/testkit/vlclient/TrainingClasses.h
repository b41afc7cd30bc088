// The object classes the training map ships, as its writer lists them, in a database a test can add its own
// classes to before it writes it in place of the shipped one.
#pragma once

#include "testkit/AdbWriter.h"
#include "vlengine/TrainingMapWriter.h"

#include <string>

namespace testkit {

inline AdbWriter TrainingClasses()
{
    AdbWriter classes;
    const std::string resource = "add_resource ";
    for (const std::string& line : TrainingMapWriter::ObjectClassLines()) {
        if (line.compare(0, resource.size(), resource) == 0)
            classes.Section(line.substr(resource.size()));
        classes.Line(line);
    }
    return classes;
}

} // namespace testkit
