#include "platform/jobmeter.h"

TGauge* jobmeter = nullptr;
