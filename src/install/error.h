// SPDX-License-Identifier: GPL-2.0-or-later
// The critical disk-error dialogue: retry or end the program.
#pragma once

// Installs errorint as the handler of drive and media errors, for the rest of the run.
void error_set();
// Called by DOS inside the failing operation; answers retry (Y) or abort (N).
int errorint(int errval, int ax, int bp, int si);
