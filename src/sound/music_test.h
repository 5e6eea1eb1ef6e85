// SPDX-License-Identifier: GPL-2.0-or-later
// The music test: start the driver, pick a tune, hear it while the stars run.
#pragma once

int PlayTest();
