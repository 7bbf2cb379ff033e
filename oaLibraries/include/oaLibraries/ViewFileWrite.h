// A view's design file written together with the master.tag that names it, or nothing left behind.
#pragma once

#include <QString>

namespace oa {
struct WriteDesign;
}

namespace OaLibFs {

// Writes design as file (the view directory's design file) and makes the view's master.tag name it,
// so a reader of the view finds what was saved. A write that fails (a full disk) takes back what it
// made: the design file when it was not there before, and the cell and view directories it created.
// A file that was there stays as it was. False with the cause in error.
bool writeViewDesign(const QString &file, const oa::WriteDesign &design, QString &error);

} // namespace OaLibFs
