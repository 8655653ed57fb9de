// At start-up: an operation the program did not finish (it was killed, the
// power went) is reported over the title screen and can be rolled back at once.
#pragma once

void OfferRecovery();
