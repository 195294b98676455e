// The variables the router reaches by name: attribute evaluators and validity
// evaluators, in registration order.
#pragma once

#include "variables/catalogue.hpp"
