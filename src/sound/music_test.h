// The music test: start the driver, pick a tune, hear it while the stars run.
#pragma once

int PlayTest();
