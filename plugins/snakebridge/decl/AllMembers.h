// Every member table of the module, for the test host's fake table and the tests: the catalogue, and the
// header of each class of interfaces/HostClasses.def (generated BoundClasses.h).
#pragma once

#include "ClassCatalog.h"

#include <BoundClasses.h>
