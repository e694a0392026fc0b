#include "inspector/program_state.h"

namespace inspector {

ProgramState program;

void reset_program_state() { program = ProgramState{}; }

} // namespace inspector
