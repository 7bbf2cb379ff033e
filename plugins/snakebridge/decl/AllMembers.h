// Every member table of the module, for the plug-in's registration and the test host's fake table.
#pragma once

#include "EntryClassMembers.h"
#include "HostListMembers.h"
