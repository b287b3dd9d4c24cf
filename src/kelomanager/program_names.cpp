#include "kelomanager/program_names.hpp"
