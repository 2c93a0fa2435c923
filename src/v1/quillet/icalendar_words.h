// The keywords of the iCalendar enumerations, by member number: the reader
// matches them and the writer writes them. The version 0.16 library numbers
// its enumerations alike and uses the same tables (generic/calendar/names.h).
#pragma once

#include "generic/calendar/names.h"

namespace v1::quillet::words {

using generic::calendar::kUserTypeWords;
using generic::calendar::kFreeBusyTypeWords;
using generic::calendar::kParticipationStatusWords;
using generic::calendar::kRelatedWords;
using generic::calendar::kRelationshipTypeWords;
using generic::calendar::kParticipationRoleWords;
using generic::calendar::kScheduleAgentWords;
using generic::calendar::kScheduleForceSendWords;
using generic::calendar::kDisplayTypeWords;
using generic::calendar::kFeatureTypeWords;
using generic::calendar::kMethodWords;
using generic::calendar::kStatusWords;
using generic::calendar::kActionWords;
using generic::calendar::kParticipantTypeWords;
using generic::calendar::kResourceTypeWords;
using generic::calendar::kProximityWords;
using generic::calendar::kFrequencyWords;
using generic::calendar::kWeekdayWords;
using generic::calendar::kSkipWords;
using generic::calendar::kClassificationWords;
using generic::calendar::kTransparencyWords;

}  // namespace v1::quillet::words
