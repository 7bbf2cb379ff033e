// Registration of the entry classes project and layout.
#include "Binder.h"
#include "HostClasses.h"

namespace sb {

template void registerHostClass<kind::project>(py::module_ &);
template void registerHostClass<kind::layout>(py::module_ &);

} // namespace sb
