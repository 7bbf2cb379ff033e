// Registration of strans, the host lists and pointArray.
#include "Binder.h"
#include "HostClasses.h"

namespace sb {

template void registerHostClass<kind::strans>(py::module_ &);
template void registerHostClass<kind::intList>(py::module_ &);
template void registerHostClass<kind::doubleList>(py::module_ &);
template void registerHostClass<kind::stringList>(py::module_ &);
template void registerHostClass<kind::pointArray>(py::module_ &);

} // namespace sb
