// The command groups of zoracat.  Each adds its subcommands to the
// application; a subcommand's callback stores what it runs in Tool::command.
#pragma once

#include "tool.h"

namespace zoracat_tool {

void addProductCommands(CLI::App &app, Tool &tool);  // products, product
void addSensorCommands(CLI::App &app, Tool &tool);   // sensors, sensor
void addBandCommands(CLI::App &app, Tool &tool);     // bands
void addKeywordCommands(CLI::App &app, Tool &tool);  // keywords
void addAliasCommands(CLI::App &app, Tool &tool);    // aliases
void addDiffCommands(CLI::App &app, Tool &tool);     // diff
void addReportCommands(CLI::App &app, Tool &tool);   // report

} // namespace zoracat_tool
