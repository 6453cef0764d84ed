/*
 * Wraps a spin button in a box with a name label, a search field and a status line, and keeps them
 * in step with the search service. Typed text and changed ids each start an Ask, which a GTask
 * runs on a worker thread; Answered then takes the result on the GTK thread and fills the list or
 * the label. The box and each Ask in flight share the Chooser, whose two counters mark overtaken
 * answers and whose Alive flag guards its widgets. The worker touches just the Ask and the Plan,
 * so no lock is needed.
 */
#include "shell/dialog/TownChooser.h"

#include <gtk/gtk.h>

#include <memory>

namespace nimbora::shell {
namespace {

constexpr const char* kZoneTownText = "The town of this computer's time zone";

// One chooser; owned by its box (freed with it). A search in flight holds a reference of
// its own, so an answer that comes after the dialog closed finds `alive` false.
struct Chooser {
    // Written once, before any signal is connected; the worker thread reads it without a lock, so
    // it must not change later.
    TownChooserPlan Plan;
    GtkWidget* Id = nullptr;
    GtkWidget* Search = nullptr;
    GtkEntryCompletion* Completion = nullptr;
    GtkListStore* Model = nullptr; // owned by the completion
    GtkWidget* Name = nullptr;
    GtkWidget* Status = nullptr;
    // Once false, the widget pointers above may dangle and must not be used.
    bool Alive = true;
    unsigned Searches = 0; // the number of the latest search; older answers are dropped
    // The same count for name lookups, raised by OnIdChanged and Pick. It is kept apart from
    // Searches so that typing does not cancel a lookup under way.
    unsigned Namings = 0;
};

using ChooserPtr = std::shared_ptr<Chooser>;

// One request and its result, owned by the GTask. A non-empty Text makes it a search; an empty one
// makes it a name lookup for Id. The worker fills Result before the task returns, and Answered
// reads it afterwards.
struct Ask {
    ChooserPtr Chooser;
    std::string Text;
    std::int64_t Id = 0;
    unsigned Number = 0;
    TownSearchResult Result;
};

// The label is kept out of gtk_widget_show_all, so this is where it becomes visible; an empty text
// hides it and frees its space.
void SetStatus(Chooser& c, const std::string& text) {
    gtk_label_set_text(GTK_LABEL(c.Status), text.c_str());
    gtk_widget_set_visible(c.Status, !text.empty());
}

enum Column { kLabel, kId };

// The candidates under the field, the zone's town first; shown at once when there are any.
void FillList(Chooser& c, const std::vector<TownCandidate>& towns) {
    // Clearing comes first, so an empty answer also removes the zone's row: that row never stands
    // alone.
    gtk_list_store_clear(c.Model);
    if (towns.empty()) {
        return;
    }
    GtkTreeIter row;
    if (c.Plan.ZoneTown > 0) {
        // The arguments are variadic: the id must be cast to the column's 64-bit type, and the
        // last -1 ends the list.
        gtk_list_store_insert_with_values(c.Model, &row, -1, kLabel, kZoneTownText, kId,
                                          static_cast<gint64>(c.Plan.ZoneTown), -1);
    }
    for (const TownCandidate& town : towns) {
        gtk_list_store_insert_with_values(c.Model, &row, -1, kLabel, town.Label().c_str(), kId,
                                          static_cast<gint64>(town.Id), -1);
    }
    // The popup opens only while the person is still in the field; a late answer must not drop a
    // list over another control.
    if (gtk_widget_has_focus(c.Search)) {
        gtk_entry_completion_complete(c.Completion);
    }
}

void Pick(Chooser& c, std::int64_t id, const std::string& label) {
    if (id <= 0) {
        return;
    }
    // A changed value runs OnIdChanged before this call returns, which starts a lookup and sets
    // the label to "…". Raising Namings afterwards makes that lookup's answer stale, so the label
    // set below stays. The order of these steps matters.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(c.Id), static_cast<double>(id));
    // Named at once with the label picked, not asked again.
    ++c.Namings;
    gtk_label_set_text(GTK_LABEL(c.Name), label.c_str());
    SetStatus(c, "");
}

void Answered(GObject*, GAsyncResult* result, gpointer) {
    auto* ask = static_cast<Ask*>(g_task_get_task_data(G_TASK(result)));
    Chooser& c = *ask->Chooser;
    if (!c.Alive) {
        return;
    }
    const TownSearchResult& found = ask->Result;
    if (!ask->Text.empty()) {
        // If "Ber" was search 1 and "Berl" is search 2, a late answer to 1 finds Searches at 2 and
        // is dropped.
        if (ask->Number != c.Searches) {
            return; // typed on meanwhile
        }
        if (found.Outcome != TownSearchResult::Outcome::Found) {
            FillList(c, {});
            SetStatus(c, found.Message);
        } else if (found.Towns.empty()) {
            FillList(c, {});
            SetStatus(c, "No town is called \"" + ask->Text + "\".");
        } else {
            FillList(c, found.Towns);
            SetStatus(c, "");
        }
        return;
    }
    if (ask->Number != c.Namings) {
        return;
    }
    // Lookups are started for ids above 0 only, so a ZoneTown of 0 never matches here.
    const bool zone = ask->Id == c.Plan.ZoneTown;
    std::string label;
    if (found.Outcome == TownSearchResult::Outcome::Found && !found.Towns.empty()) {
        label = zone ? std::string(kZoneTownText) + ": " + found.Towns.front().Label()
                     : found.Towns.front().Label();
    } else if (found.Outcome == TownSearchResult::Outcome::Found) {
        label = zone ? std::string(kZoneTownText) + " (it has none: choose a town)"
                     : "(no such town: choose one)";
    } else {
        // A failed lookup shows in the name label alone; the status line belongs to the search.
        label = zone ? kZoneTownText : "(name unknown)";
    }
    gtk_label_set_text(GTK_LABEL(c.Name), label.c_str());
}

// Runs on the worker thread and may block there, so it must make no GTK call.
void RunAsk(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* ask = static_cast<Ask*>(data);
    ask->Result =
        AskTownSearch(ask->Chooser->Plan.Service, ask->Text, ask->Id, ask->Chooser->Plan.Language);
    g_task_return_boolean(task, TRUE);
}

void StartAsk(const ChooserPtr& chooser, std::string text, std::int64_t id, unsigned number) {
    auto* ask = new Ask{chooser, std::move(text), id, number, {}};
    GTask* task = g_task_new(nullptr, nullptr, &Answered, nullptr);
    g_task_set_task_data(task, ask, [](gpointer data) { delete static_cast<Ask*>(data); });
    g_task_run_in_thread(task, &RunAsk);
    // The running task holds its own reference; the Ask is deleted with the task.
    g_object_unref(task);
}

// The signals carry a pointer to the shared_ptr, not to the Chooser, so that a handler can copy it
// into an Ask.
ChooserPtr& Of(gpointer data) {
    return *static_cast<ChooserPtr*>(data);
}

void OnSearchChanged(GtkSearchEntry* entry, gpointer data) {
    ChooserPtr& c = Of(data);
    const std::string text = TownSearchText(gtk_entry_get_text(GTK_ENTRY(entry)));
    // Raised even for an empty text, or the answer to an earlier search would refill the list just
    // cleared.
    const unsigned number = ++c->Searches;
    if (text.empty()) {
        FillList(*c, {});
        SetStatus(*c, "");
        return;
    }
    FillList(*c, {});
    SetStatus(*c, "Searching…");
    StartAsk(c, text, 0, number);
}

void OnIdChanged(GtkSpinButton* spin, gpointer data) {
    ChooserPtr& c = Of(data);
    const std::int64_t id = gtk_spin_button_get_value_as_int(spin);
    const unsigned number = ++c->Namings;
    if (id <= 0) {
        gtk_label_set_text(GTK_LABEL(c->Name), "(no town)");
        return;
    }
    gtk_label_set_text(GTK_LABEL(c->Name), "…");
    StartAsk(c, "", id, number);
}

gboolean OnMatchSelected(GtkEntryCompletion*, GtkTreeModel* model, GtkTreeIter* row,
                         gpointer data) {
    Chooser& c = *Of(data);
    gchar* label = nullptr;
    gint64 id = 0;
    // The completion's signal passes its own filter model, OnSearchActivate the list store. Both
    // have the same columns, but a row is valid only with the model it came from. The label is a
    // copy to be freed.
    gtk_tree_model_get(model, row, kLabel, &label, kId, &id, -1);
    Pick(c, id, label ? label : "");
    g_free(label);
    return TRUE; // the field keeps what was typed
}

// Enter in the field picks the best candidate (the first after the zone's town).
void OnSearchActivate(GtkEntry*, gpointer data) {
    Chooser& c = *Of(data);
    GtkTreeModel* model = GTK_TREE_MODEL(c.Model);
    GtkTreeIter row;
    if (!gtk_tree_model_get_iter_first(model, &row)) {
        return;
    }
    // With a zone town and the candidates Berlin and Bern, row 0 is the zone's and this step moves
    // on to Berlin.
    if (c.Plan.ZoneTown > 0 && !gtk_tree_model_iter_next(model, &row)) {
        return;
    }
    OnMatchSelected(c.Completion, model, &row, data);
}

// "destroy" comes before the box's data is freed, so the holder is still valid here.
void OnDestroy(GtkWidget*, gpointer data) {
    Of(data)->Alive = false;
}

} // namespace

GtkWidget* MakeTownChooser(GtkWidget* idField, const TownChooserPlan& plan) {
    auto* holder = new ChooserPtr(std::make_shared<Chooser>());
    Chooser& c = **holder;
    c.Plan = plan;
    c.Id = idField;

    c.Search = gtk_search_entry_new();
    gtk_widget_set_name(c.Search, "town-search");
    gtk_entry_set_placeholder_text(GTK_ENTRY(c.Search), "Search a town by name…");
    // GTK counts characters here while TownSearchText counts bytes: 200 two-byte letters fit the
    // field and are cut to 100 for the search.
    gtk_entry_set_max_length(GTK_ENTRY(c.Search), kMaxTownSearchText);
    gtk_entry_set_width_chars(GTK_ENTRY(c.Search), 28);
    gtk_widget_set_hexpand(c.Search, TRUE);
    // The first lookup comes with the first value-changed after the chooser is built; until then
    // this text stands.
    c.Name = gtk_label_new("(no town)");
    gtk_widget_set_name(c.Name, "town-name");
    gtk_label_set_xalign(GTK_LABEL(c.Name), 0);
    gtk_label_set_ellipsize(GTK_LABEL(c.Name), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(c.Name), 40);
    c.Model = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT64);
    c.Completion = gtk_entry_completion_new();
    gtk_entry_completion_set_model(c.Completion, GTK_TREE_MODEL(c.Model));
    // The completion now holds the model, and further down the entry holds the completion; both
    // pointers stay valid as long as the entry lives.
    g_object_unref(c.Model);
    gtk_entry_completion_set_text_column(c.Completion, kLabel);
    // The service matched already: every candidate shows, in its order.
    gtk_entry_completion_set_match_func(
        c.Completion,
        [](GtkEntryCompletion*, const gchar*, GtkTreeIter*, gpointer) -> gboolean { return TRUE; },
        nullptr, nullptr);
    gtk_entry_completion_set_minimum_key_length(c.Completion, 1);
    gtk_entry_completion_set_popup_set_width(c.Completion, TRUE);
    gtk_entry_set_completion(GTK_ENTRY(c.Search), c.Completion);
    g_object_unref(c.Completion);
    c.Status = gtk_label_new("");
    gtk_widget_set_name(c.Status, "town-status");
    gtk_label_set_xalign(GTK_LABEL(c.Status), 0);
    gtk_label_set_line_wrap(GTK_LABEL(c.Status), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(c.Status), "dim-label");
    gtk_widget_set_no_show_all(c.Status, TRUE);

    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(top), idField, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(top), c.Name, TRUE, TRUE, 0);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(box), top, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), c.Search, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), c.Status, FALSE, FALSE, 0);

    g_object_set_data_full(G_OBJECT(box), "town-chooser", holder,
                           [](gpointer data) { delete static_cast<ChooserPtr*>(data); });
    g_signal_connect(box, "destroy", G_CALLBACK(OnDestroy), holder);
    g_signal_connect(c.Search, "search-changed", G_CALLBACK(OnSearchChanged), holder);
    g_signal_connect(c.Search, "activate", G_CALLBACK(OnSearchActivate), holder);
    g_signal_connect(c.Completion, "match-selected", G_CALLBACK(OnMatchSelected), holder);
    g_signal_connect(idField, "value-changed", G_CALLBACK(OnIdChanged), holder);
    return box;
}

} // namespace nimbora::shell
