// Former name of the object-table step's header; kept so that existing includes keep working.
#pragma once

#include <diZedeLib/tables/ObjectTables.h>
