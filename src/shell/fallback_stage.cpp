#include "shell/fallback_stage.h"

namespace halvo {

// In the writer's form, so that exporting it gives it back unchanged.
const char* const FALLBACKSTAGE =
    "<stage><blocks><b x=\"-14\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"-10\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"-6\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"-2\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"2\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"6\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"10\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"-14\" y=\"0\" sx=\"4\" sy=\"1\" /><b x=\"-10\" y=\"0\" sx=\"4\" sy=\"1\" /><b x=\"-6\" y=\"0\" sx=\"4\" sy=\"1\" /><b x=\"-2\" y=\"0\" sx=\"4\" sy=\"1\" /><b x=\"2\" y=\"0\" sx=\"4\" sy=\"1\" /><b x=\"6\" y=\"0\" sx=\"4\" sy=\"1\" /><b x=\"10\" y=\"0\" sx=\"4\" sy=\"1\" /><b x=\"-7\" y=\"-5\" sx=\"3\" sy=\"1\" /></blocks><tubeblocks></tubeblocks><doors></doors><lavas></lavas><wires></wires><batts></batts><switches></switches><bouncies></bouncies><tazers></tazers><enemies></enemies><keys></keys><gate x=\"3\" y=\"-7\" /></stage>";

}  // namespace halvo
