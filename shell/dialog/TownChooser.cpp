#include "shell/dialog/TownChooser.h"

#include <gtk/gtk.h>

#include <memory>

namespace nimbora::shell {
namespace {

constexpr const char* kZoneTownText = "The town of this computer's time zone";

// One chooser; owned by its box (freed with it). A search in flight holds a reference of
// its own, so an answer that comes after the dialog closed finds `alive` false.
struct Chooser {
    TownChooserPlan plan;
    GtkWidget* id = nullptr;
    GtkWidget* search = nullptr;
    GtkEntryCompletion* completion = nullptr;
    GtkListStore* model = nullptr; // owned by the completion
    GtkWidget* name = nullptr;
    GtkWidget* status = nullptr;
    bool alive = true;
    unsigned searches = 0; // the number of the latest search; older answers are dropped
    unsigned namings = 0;
};

using ChooserPtr = std::shared_ptr<Chooser>;

struct Ask {
    ChooserPtr chooser;
    std::string text;
    std::int64_t id = 0;
    unsigned number = 0;
    TownSearchResult result;
};

void SetStatus(Chooser& c, const std::string& text) {
    gtk_label_set_text(GTK_LABEL(c.status), text.c_str());
    gtk_widget_set_visible(c.status, !text.empty());
}

enum Column { kLabel, kId };

// The candidates under the field, the zone's town first; shown at once when there are any.
void FillList(Chooser& c, const std::vector<TownCandidate>& towns) {
    gtk_list_store_clear(c.model);
    if (towns.empty()) {
        return;
    }
    GtkTreeIter row;
    if (c.plan.zoneTown > 0) {
        gtk_list_store_insert_with_values(c.model, &row, -1, kLabel, kZoneTownText, kId,
                                          static_cast<gint64>(c.plan.zoneTown), -1);
    }
    for (const TownCandidate& town : towns) {
        gtk_list_store_insert_with_values(c.model, &row, -1, kLabel, town.Label().c_str(), kId,
                                          static_cast<gint64>(town.id), -1);
    }
    if (gtk_widget_has_focus(c.search)) {
        gtk_entry_completion_complete(c.completion);
    }
}

void Pick(Chooser& c, std::int64_t id, const std::string& label) {
    if (id <= 0) {
        return;
    }
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(c.id), static_cast<double>(id));
    // Named at once with the label picked, not asked again.
    ++c.namings;
    gtk_label_set_text(GTK_LABEL(c.name), label.c_str());
    SetStatus(c, "");
}

void Answered(GObject*, GAsyncResult* result, gpointer) {
    auto* ask = static_cast<Ask*>(g_task_get_task_data(G_TASK(result)));
    Chooser& c = *ask->chooser;
    if (!c.alive) {
        return;
    }
    const TownSearchResult& found = ask->result;
    if (!ask->text.empty()) {
        if (ask->number != c.searches) {
            return; // typed on meanwhile
        }
        if (found.outcome != TownSearchResult::Outcome::Found) {
            FillList(c, {});
            SetStatus(c, found.message);
        } else if (found.towns.empty()) {
            FillList(c, {});
            SetStatus(c, "No town is called \"" + ask->text + "\".");
        } else {
            FillList(c, found.towns);
            SetStatus(c, "");
        }
        return;
    }
    if (ask->number != c.namings) {
        return;
    }
    const bool zone = ask->id == c.plan.zoneTown;
    std::string label;
    if (found.outcome == TownSearchResult::Outcome::Found && !found.towns.empty()) {
        label = zone ? std::string(kZoneTownText) + ": " + found.towns.front().Label()
                     : found.towns.front().Label();
    } else if (found.outcome == TownSearchResult::Outcome::Found) {
        label = zone ? std::string(kZoneTownText) + " (it has none: choose a town)"
                     : "(no such town: choose one)";
    } else {
        label = zone ? kZoneTownText : "(name unknown)";
    }
    gtk_label_set_text(GTK_LABEL(c.name), label.c_str());
}

void RunAsk(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* ask = static_cast<Ask*>(data);
    ask->result =
        AskTownSearch(ask->chooser->plan.service, ask->text, ask->id, ask->chooser->plan.language);
    g_task_return_boolean(task, TRUE);
}

void StartAsk(const ChooserPtr& chooser, std::string text, std::int64_t id, unsigned number) {
    auto* ask = new Ask{chooser, std::move(text), id, number, {}};
    GTask* task = g_task_new(nullptr, nullptr, &Answered, nullptr);
    g_task_set_task_data(task, ask, [](gpointer data) { delete static_cast<Ask*>(data); });
    g_task_run_in_thread(task, &RunAsk);
    g_object_unref(task);
}

ChooserPtr& Of(gpointer data) {
    return *static_cast<ChooserPtr*>(data);
}

void OnSearchChanged(GtkSearchEntry* entry, gpointer data) {
    ChooserPtr& c = Of(data);
    const std::string text = TownSearchText(gtk_entry_get_text(GTK_ENTRY(entry)));
    const unsigned number = ++c->searches;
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
    const unsigned number = ++c->namings;
    if (id <= 0) {
        gtk_label_set_text(GTK_LABEL(c->name), "(no town)");
        return;
    }
    gtk_label_set_text(GTK_LABEL(c->name), "…");
    StartAsk(c, "", id, number);
}

gboolean OnMatchSelected(GtkEntryCompletion*, GtkTreeModel* model, GtkTreeIter* row,
                         gpointer data) {
    Chooser& c = *Of(data);
    gchar* label = nullptr;
    gint64 id = 0;
    gtk_tree_model_get(model, row, kLabel, &label, kId, &id, -1);
    Pick(c, id, label ? label : "");
    g_free(label);
    return TRUE; // the field keeps what was typed
}

// Enter in the field picks the best candidate (the first after the zone's town).
void OnSearchActivate(GtkEntry*, gpointer data) {
    Chooser& c = *Of(data);
    GtkTreeModel* model = GTK_TREE_MODEL(c.model);
    GtkTreeIter row;
    if (!gtk_tree_model_get_iter_first(model, &row)) {
        return;
    }
    if (c.plan.zoneTown > 0 && !gtk_tree_model_iter_next(model, &row)) {
        return;
    }
    OnMatchSelected(c.completion, model, &row, data);
}

void OnDestroy(GtkWidget*, gpointer data) {
    Of(data)->alive = false;
}

} // namespace

GtkWidget* MakeTownChooser(GtkWidget* idField, const TownChooserPlan& plan) {
    auto* holder = new ChooserPtr(std::make_shared<Chooser>());
    Chooser& c = **holder;
    c.plan = plan;
    c.id = idField;

    c.search = gtk_search_entry_new();
    gtk_widget_set_name(c.search, "town-search");
    gtk_entry_set_placeholder_text(GTK_ENTRY(c.search), "Search a town by name…");
    gtk_entry_set_max_length(GTK_ENTRY(c.search), kMaxTownSearchText);
    gtk_entry_set_width_chars(GTK_ENTRY(c.search), 28);
    gtk_widget_set_hexpand(c.search, TRUE);
    c.name = gtk_label_new("(no town)");
    gtk_widget_set_name(c.name, "town-name");
    gtk_label_set_xalign(GTK_LABEL(c.name), 0);
    gtk_label_set_ellipsize(GTK_LABEL(c.name), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(c.name), 40);
    c.model = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT64);
    c.completion = gtk_entry_completion_new();
    gtk_entry_completion_set_model(c.completion, GTK_TREE_MODEL(c.model));
    g_object_unref(c.model);
    gtk_entry_completion_set_text_column(c.completion, kLabel);
    // The service matched already: every candidate shows, in its order.
    gtk_entry_completion_set_match_func(
        c.completion,
        [](GtkEntryCompletion*, const gchar*, GtkTreeIter*, gpointer) -> gboolean { return TRUE; },
        nullptr, nullptr);
    gtk_entry_completion_set_minimum_key_length(c.completion, 1);
    gtk_entry_completion_set_popup_set_width(c.completion, TRUE);
    gtk_entry_set_completion(GTK_ENTRY(c.search), c.completion);
    g_object_unref(c.completion);
    c.status = gtk_label_new("");
    gtk_widget_set_name(c.status, "town-status");
    gtk_label_set_xalign(GTK_LABEL(c.status), 0);
    gtk_label_set_line_wrap(GTK_LABEL(c.status), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(c.status), "dim-label");
    gtk_widget_set_no_show_all(c.status, TRUE);

    GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(top), idField, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(top), c.name, TRUE, TRUE, 0);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(box), top, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), c.search, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), c.status, FALSE, FALSE, 0);

    g_object_set_data_full(G_OBJECT(box), "town-chooser", holder,
                           [](gpointer data) { delete static_cast<ChooserPtr*>(data); });
    g_signal_connect(box, "destroy", G_CALLBACK(OnDestroy), holder);
    g_signal_connect(c.search, "search-changed", G_CALLBACK(OnSearchChanged), holder);
    g_signal_connect(c.search, "activate", G_CALLBACK(OnSearchActivate), holder);
    g_signal_connect(c.completion, "match-selected", G_CALLBACK(OnMatchSelected), holder);
    g_signal_connect(idField, "value-changed", G_CALLBACK(OnIdChanged), holder);
    return box;
}

} // namespace nimbora::shell
