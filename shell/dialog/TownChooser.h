#pragma once
// The chooser beside a town id in the settings dialog: a search field whose text asks the
// feed service's town search (on a worker thread, so the dialog never waits), a list of the
// candidates best first that drops down under it (the toolkit's completion popup), with the
// town of this computer's time zone as a choice of its own at the top, the name of the town
// whose id the row holds beside the id, and a line under the field that says what went wrong
// (no service, nothing found, a failed search).
//
// By keyboard: type, Down and Up move in the list, Enter picks; Enter in the field picks the
// best candidate. A click on a candidate picks it too. Picking puts the town's id into the
// row's number field.
//
// Threads: GTK's thread; the searches' answers come back to it.

#include "shell/dialog/TownSearchClient.h"

typedef struct _GtkWidget GtkWidget;

namespace nimbora::shell {

// Builds the chooser around the row's number field (a GtkSpinButton) and returns the widget
// that takes the row's place in the dialog. Its parts are named for tests and screen readers:
// "town-search", "town-name", "town-status".
GtkWidget* MakeTownChooser(GtkWidget* idField, const TownChooserPlan& plan);

} // namespace nimbora::shell
