/*
 * Builds a GTK dialog from a settings model and writes changed rows back through the editor. Open
 * turns the model's rows into notebook pages, grids and controls, then ShowValues fills the
 * controls and clears their change marks. Apply and OK gather the touched rows as key=value texts,
 * stage them and apply them; a failure leaves the dialog open and the marks set. Controls pass
 * text through their Get and Set closures, so ShowValues and Apply need not know the widgets
 * behind a row. The SettingsDialog object deletes itself in its window's destroy handler.
 */
#include "shell/dialog/SettingsDialog.h"

#include "shell/dialog/TownChooser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace nimbora::shell {
namespace {

// The coordinate spin buttons hold values from -100000 to 100000; GTK clamps a stored value beyond
// that when it is shown.
constexpr int kMaxCoordinate = 100000;
// The position in this list is the number kept in FontValue::Effect, so the order must stay.
// FontControls checks for 0 to 2 and needs the same change if an entry is added.
constexpr const char* kEffects[] = {"None", "Shadow", "Outline"};

// Whether a person changed a row's control since its value was last shown. Owned by the
// control's main widget; the dialog reads it while its widgets live.
struct ChangeMark {
    const bool* Showing = nullptr; // the dialog is putting values in: not a person's change
    bool Touched = false;
};

// One row's control: what it shows as the row's typed value, and how to put one in. Only
// rows that a person touched are written, so that a value that is not stored stays so.
struct RowControl {
    // Borrowed from the model's rows, which must stay in place while the dialog is open.
    const SettingRow* Row = nullptr;
    GtkWidget* Focus = nullptr; // takes the focus for the row
    int Page = 0;
    // Returns the text that Apply puts after "key=". The closures hold plain widget pointers, so
    // they may be called only while the dialog's widgets exist.
    std::function<std::string()> Get;
    // Takes an empty text for a value that is not stored, and then shows the control's own
    // default, such as 0 or the default font.
    std::function<void(const std::string&)> Set;
    std::vector<std::pair<GtkWidget*, const char*>> Signals; // the signals of a change
    // Null until AddRow creates the mark.
    ChangeMark* Mark = nullptr;
};

// Connected with g_signal_connect_swapped, so the mark arrives as the first argument whatever else
// the signal passes. That lets one handler serve "changed", "toggled", "font-set" and the others.
void OnTouched(gpointer data) {
    auto* touched = static_cast<ChangeMark*>(data);
    if (!*touched->Showing) {
        touched->Touched = true;
    }
}

GtkWidget* Spin(double low, double high) {
    GtkWidget* spin = gtk_spin_button_new_with_range(low, high, 1);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), 0);
    // Seven characters fit the longest coordinate, -100000.
    gtk_entry_set_width_chars(GTK_ENTRY(spin), 7);
    return spin;
}

std::string SpinText(GtkWidget* spin) {
    // Takes in what was typed but not yet confirmed with Enter or by leaving the field.
    gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
    // Reads a whole number, which matches the zero digits set in Spin.
    return std::to_string(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin)));
}

// Splits a colour stored as 0xRRGGBB into GTK's channels from 0.0 to 1.0, fully opaque. For
// example 0xFF8000 gives red 1.0, green 128/255 and blue 0.0.
GdkRGBA Rgba(std::uint32_t storeColor) {
    return GdkRGBA{((storeColor >> 16) & 0xFF) / 255.0, ((storeColor >> 8) & 0xFF) / 255.0,
                   (storeColor & 0xFF) / 255.0, 1.0};
}

// The reverse of Rgba; alpha is dropped.
std::uint32_t StoreColor(GtkWidget* button) {
    GdkRGBA rgba{};
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
    const auto channel = [](double v) {
        // Rounding, not truncation, brings a channel back to its stored number: 128/255 times 255
        // gives 128 even if the product falls a hair below it. The clamp keeps a channel within
        // its eight bits.
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return channel(rgba.red) << 16 | channel(rgba.green) << 8 | channel(rgba.blue);
}

GtkWidget* Row(std::initializer_list<GtkWidget*> widgets) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    for (GtkWidget* widget : widgets) {
        gtk_box_pack_start(GTK_BOX(box), widget, FALSE, FALSE, 0);
    }
    return box;
}

GtkWidget* SmallLabel(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_style_context_add_class(gtk_widget_get_style_context(label), "dim-label");
    return label;
}

// Shows the highlighted file in the chooser's side pane. A file that cannot be read as a picture,
// or no file at all, gives a null pixbuf, and the pane is then switched off.
void UpdatePreview(GtkFileChooser* chooser, gpointer data) {
    GtkWidget* image = GTK_WIDGET(data);
    gchar* file = gtk_file_chooser_get_preview_filename(chooser);
    // The picture is scaled to fit 160 by 160 with its proportions kept.
    GdkPixbuf* pixbuf = file ? gdk_pixbuf_new_from_file_at_size(file, 160, 160, nullptr) : nullptr;
    g_free(file);
    gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
    gtk_file_chooser_set_preview_widget_active(chooser, pixbuf != nullptr);
    if (pixbuf) {
        // The image widget holds its own reference, so the one from loading is released here.
        g_object_unref(pixbuf);
    }
}

// Opens a chooser for a picture file or a folder and puts the choice into the entry.
void Choose(GtkWidget* entry, bool folder) {
    GtkWidget* top = gtk_widget_get_toplevel(entry);
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        folder ? "Choose a folder" : "Choose a picture", GTK_WINDOW(top),
        folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Choose", GTK_RESPONSE_ACCEPT, nullptr);
    const char* current = gtk_entry_get_text(GTK_ENTRY(entry));
    if (current && *current) {
        // The entry owns its text and g_strdelimit edits in place, so the change of backslashes to
        // slashes is made on a copy. The entry itself keeps its spelling unless a new choice is
        // accepted.
        gchar* native = g_strdup(current);
        g_strdelimit(native, "\\", '/');
        if (folder) {
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), native);
        } else {
            gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), native);
        }
        g_free(native);
    }
    if (!folder) {
        GtkFileFilter* png = gtk_file_filter_new();
        gtk_file_filter_set_name(png, "PNG pictures");
        gtk_file_filter_add_mime_type(png, "image/png");
        gtk_file_filter_add_pattern(png, "*.png");
        gtk_file_filter_add_pattern(png, "*.PNG");
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), png);
        GtkWidget* preview = gtk_image_new();
        gtk_file_chooser_set_preview_widget(GTK_FILE_CHOOSER(chooser), preview);
        g_signal_connect(chooser, "update-preview", G_CALLBACK(UpdatePreview), preview);
    }
    // Blocks in a nested main loop until the person answers; the rest of the program's GLib
    // sources keep running meanwhile.
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        // The name is null when the choice has no local path; the entry then stays as it was.
        if (file) {
            // Setting the text emits "changed", which marks the row as touched just as typing
            // does.
            gtk_entry_set_text(GTK_ENTRY(entry), file);
            g_free(file);
        }
    }
    gtk_widget_destroy(chooser);
}

class SettingsDialog {
public:
    SettingsDialog(SettingsEditor& editor, SettingsDialogOptions options)
        : editor_(editor), options_(std::move(options)) {}

    GtkWidget* Open();

private:
    void AddPage(const std::string& caption);
    GtkWidget* CurrentGrid();
    void AddRow(const SettingRow& row);
    // The row's control, from the table of controls by kind.
    RowControl MakeControl(const SettingRow& row);
    RowControl ListControl(const SettingRow& row);
    RowControl Entry(const SettingRow& row);
    RowControl PathEntry(const SettingRow& row, bool folder);
    RowControl PictureEntry(const SettingRow& row);
    RowControl FolderEntry(const SettingRow& row);
    RowControl TransparencyScale(const SettingRow& row);
    RowControl CoordinateSpins(const SettingRow& row);
    RowControl FontControls(const SettingRow& row);
    RowControl NumberSpin(const SettingRow& row);

    // Ties a row kind to the member function that builds its control. MakeControl searches the
    // table, so a new kind needs a builder and a table entry.
    struct KindControl {
        std::int32_t Kind;
        RowControl (SettingsDialog::*Make)(const SettingRow& row);
    };
    static const KindControl kControls[];
    void ShowValues();
    bool Apply();
    void Message(GtkMessageType type, const std::string& text);

    static void OnResponse(GtkDialog* dialog, gint response, gpointer self);
    static void OnDestroy(GtkWidget* widget, gpointer self);

    // Held by reference up to the destroy handler, which still calls Discard on it.
    SettingsEditor& editor_;
    SettingsDialogOptions options_;
    GtkWidget* dialog_ = nullptr;
    GtkWidget* notebook_ = nullptr;
    // Null until the first heading or row; CurrentGrid and AddRow then create a "General" page.
    GtkWidget* page_ = nullptr;      // the current page's box
    GtkSizeGroup* labels_ = nullptr; // the captions of the current page, one column wide
    // Null means that the next row starts a new grid without a frame on the current page.
    GtkWidget* grid_ = nullptr;      // the current group's grid
    // The next free line of grid_, set back to 0 with every new grid.
    int gridRows_ = 0;
    int pages_ = 0;
    // Differs from the last page's number after a repeated heading has led back to an earlier
    // page.
    int currentPage_ = 0;
    // Each page's caption, box and caption column, by page number.
    std::vector<std::string> pageCaptions_;
    // Borrowed: the notebook holds the boxes through their scrolled windows.
    std::vector<GtkWidget*> pageBoxes_;
    // Owned references, released in OnDestroy.
    std::vector<GtkSizeGroup*> pageLabels_;
    // Each ChangeMark points at this member, so the object must keep its address while signals can
    // arrive.
    bool showing_ = false;
    // Holds the rows with a value, in the model's order; headings and rows that cannot be edited
    // are absent.
    std::vector<RowControl> controls_;
};

// Makes the page with this caption the current one, creating it if needed. Headings "A", "B", "A"
// give two tabs, and the rows after the third heading go to page 0.
void SettingsDialog::AddPage(const std::string& caption) {
    // A heading that repeats a page's caption adds to that page.
    for (std::size_t i = 0; i < pageCaptions_.size(); ++i) {
        if (pageCaptions_[i] == caption) {
            page_ = pageBoxes_[i];
            labels_ = pageLabels_[i];
            // Forgetting the grid puts the coming rows below what the page already holds, not into
            // the group last open on another page.
            grid_ = nullptr;
            currentPage_ = static_cast<int>(i);
            return;
        }
    }
    page_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(page_), 12);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scrolled), page_);
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook_), scrolled, gtk_label_new(caption.c_str()));
    // A size group is not a floating object, so this reference belongs to the dialog; pageLabels_
    // keeps it for release.
    labels_ = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
    grid_ = nullptr;
    pageCaptions_.push_back(caption);
    pageBoxes_.push_back(page_);
    pageLabels_.push_back(labels_);
    currentPage_ = pages_;
    ++pages_;
}

// Gives the grid for the next row and makes the missing parts first. Once it returns, page_,
// labels_ and gridRows_ are valid too, which AddRow relies on.
GtkWidget* SettingsDialog::CurrentGrid() {
    if (!page_) {
        AddPage("General");
    }
    if (!grid_) {
        grid_ = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(grid_), 6);
        gtk_grid_set_column_spacing(GTK_GRID(grid_), 12);
        gtk_box_pack_start(GTK_BOX(page_), grid_, FALSE, FALSE, 0);
        gridRows_ = 0;
    }
    return grid_;
}

// Serves text rows directly and is the base of PathEntry. A secret row shows placeholder
// characters, but Get still returns the real text.
RowControl SettingsDialog::Entry(const SettingRow& row) {
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 40);
    gtk_widget_set_hexpand(entry, TRUE);
    if (row.Secret) {
        gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
    }
    RowControl control;
    control.Focus = entry;
    control.Signals = {{entry, "changed"}};
    control.Get = [entry] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry))); };
    control.Set = [entry](const std::string& text) {
        gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    };
    return control;
}

// Puts a button beside a plain entry. The path can be typed or chosen, and both ways go through
// the entry, so the closures and signals from Entry need no change.
RowControl SettingsDialog::PathEntry(const SettingRow& row, bool folder) {
    RowControl control = Entry(row);
    GtkWidget* entry = control.Focus;
    GtkWidget* button = gtk_button_new_with_label(folder ? "Choose folder…" : "Choose picture…");
    g_signal_connect_swapped(button, "clicked",
                             folder ? G_CALLBACK(+[](GtkWidget* e) { Choose(e, true); })
                                    : G_CALLBACK(+[](GtkWidget* e) { Choose(e, false); }),
                             entry);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(box), entry, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    control.Focus = entry;
    // Focus is the widget that takes the keyboard, but the grid must receive the box around it.
    // AddRow looks the box up under this name and places Focus itself when there is none.
    g_object_set_data(G_OBJECT(entry), "nimbora-row-widget", box);
    return control;
}

// Spreads one font value over five widgets and packs it again with FormatFont. The style is a sum:
// 100 for bold, 16 for italic, 1 for underline, so bold underlined is 101 and all three are 117.
RowControl SettingsDialog::FontControls(const SettingRow&) {
    GtkWidget* font = gtk_font_button_new();
    gtk_font_button_set_use_font(GTK_FONT_BUTTON(font), TRUE);
    GtkWidget* color = gtk_color_button_new();
    gtk_widget_set_tooltip_text(color, "Text colour");
    GtkWidget* effect = gtk_combo_box_text_new();
    for (const char* name : kEffects) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(effect), name);
    }
    GtkWidget* effectColor = gtk_color_button_new();
    gtk_widget_set_tooltip_text(effectColor, "Effect colour");
    GtkWidget* underline = gtk_check_button_new_with_label("Underline");
    // No widget shows the character set. Get and Set share this number, so a stored character set
    // survives a change to another part of the font.
    auto charSet = std::make_shared<std::int32_t>(DefaultFont().CharSet);

    RowControl control;
    control.Focus = font;
    control.Signals = {{font, "font-set"},
                       {color, "color-set"},
                       {effect, "changed"},
                       {effectColor, "color-set"},
                       {underline, "toggled"}};
    control.Get = [=] {
        // Starting from the default font leaves a usable value wherever the font button gives no
        // family or size.
        FontValue value = DefaultFont();
        PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(font));
        if (desc) {
            const char* family = pango_font_description_get_family(desc);
            value.Face = family ? family : value.Face;
            const int size = pango_font_description_get_size(desc);
            // Pango counts in 1/PANGO_SCALE points, and adding half of that rounds to the nearest
            // point: 10.5 points is 10752, plus 512 is 11264, divided by 1024 is 11. A size of 0
            // means unset and keeps the default.
            value.PointSize = size > 0 ? (size + PANGO_SCALE / 2) / PANGO_SCALE : value.PointSize;
            value.Style =
                (pango_font_description_get_weight(desc) >= PANGO_WEIGHT_SEMIBOLD ? 100 : 0) +
                (pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL ? 16 : 0);
            pango_font_description_free(desc);
        }
        value.Style += gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(underline)) ? 1 : 0;
        value.CharSet = *charSet;
        value.Color = StoreColor(color);
        // GTK reports -1 when nothing is selected; it is stored as 0, "None".
        value.Effect = std::max(0, gtk_combo_box_get_active(GTK_COMBO_BOX(effect)));
        value.EffectColor = StoreColor(effectColor);
        return FormatFont(value);
    };
    control.Set = [=](const std::string& text) {
        // An empty or unreadable text shows the default font. The row stays untouched, so the
        // stored text is not replaced by that default.
        const FontValue value = ParseFont(text).value_or(DefaultFont());
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, value.Face.c_str());
        pango_font_description_set_size(desc, value.PointSize * PANGO_SCALE);
        // The hundreds hold the weight: 116 / 100 is 1, so bold. The bit tests for 16 and 1 work
        // on the same number because 100 has neither bit set.
        pango_font_description_set_weight(desc, value.Style / 100 == 1 ? PANGO_WEIGHT_BOLD
                                                                       : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(desc, (value.Style & 16) ? PANGO_STYLE_ITALIC
                                                                  : PANGO_STYLE_NORMAL);
        gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(font), desc);
        pango_font_description_free(desc);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(underline), (value.Style & 1) != 0);
        *charSet = value.CharSet;
        const GdkRGBA rgba = Rgba(value.Color);
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(color), &rgba);
        // An effect number outside the list shows as "None".
        gtk_combo_box_set_active(GTK_COMBO_BOX(effect),
                                 value.Effect >= 0 && value.Effect <= 2 ? value.Effect : 0);
        const GdkRGBA effectRgba = Rgba(value.EffectColor);
        gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(effectColor), &effectRgba);
    };
    GtkWidget* box = Row({font, color, SmallLabel("Effect"), effect, effectColor, underline});
    g_object_set_data(G_OBJECT(font), "nimbora-row-widget", box);
    return control;
}

// The stored value is the position of the choice, counted from 0: with the choices Off and On, "1"
// selects On.
RowControl SettingsDialog::ListControl(const SettingRow& row) {
    GtkWidget* combo = gtk_combo_box_text_new();
    for (const std::string& choice : row.Choices) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), choice.c_str());
    }
    RowControl control;
    control.Focus = combo;
    control.Signals = {{combo, "changed"}};
    gtk_widget_set_halign(combo, GTK_ALIGN_START);
    control.Get = [combo] {
        const int active = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
        // An empty text stands for no selection, so that -1 does not reach the editor as a number.
        return active < 0 ? std::string() : std::to_string(active);
    };
    control.Set = [combo](const std::string& text) {
        // Not stored: the first choice, as a number that is not stored reads 0.
        const std::optional<std::int32_t> n = ParseInt(text);
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), n.value_or(0));
    };
    return control;
}

RowControl SettingsDialog::PictureEntry(const SettingRow& row) {
    return PathEntry(row, false);
}

RowControl SettingsDialog::FolderEntry(const SettingRow& row) {
    return PathEntry(row, true);
}

// The scale runs in whole steps from 0 to kTransparencyMax, and GTK clamps a stored number outside
// that range when it is shown.
RowControl SettingsDialog::TransparencyScale(const SettingRow&) {
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, kTransparencyMax, 1);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_RIGHT);
    gtk_widget_set_hexpand(scale, TRUE);
    RowControl control;
    control.Focus = scale;
    control.Signals = {{scale, "value-changed"}};
    control.Get = [scale] {
        return std::to_string(static_cast<int>(std::lround(gtk_range_get_value(GTK_RANGE(scale)))));
    };
    control.Set = [scale](const std::string& text) {
        gtk_range_set_value(GTK_RANGE(scale), ParseInt(text).value_or(0));
    };
    return control;
}

// A point (X, Y) or a rectangle (Left, Top, Right, Bottom): one spin button per coordinate.
RowControl SettingsDialog::CoordinateSpins(const SettingRow& row) {
    const bool point = row.Kind == skPoint;
    const std::vector<const char*> names =
        point ? std::vector<const char*>{"X", "Y"}
              : std::vector<const char*>{"Left", "Top", "Right", "Bottom"};
    RowControl control;
    std::vector<GtkWidget*> spins;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    for (const char* name : names) {
        // The spin buttons are made in the order of names, which is also the order in which Get
        // joins the numbers and Set hands them out.
        GtkWidget* spin = Spin(-kMaxCoordinate, kMaxCoordinate);
        gtk_box_pack_start(GTK_BOX(box), SmallLabel(name), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), spin, FALSE, FALSE, 0);
        spins.push_back(spin);
        // "changed" comes with every edit of the text, so a number typed but not yet confirmed
        // already marks the row. SpinText then takes it in when Apply reads the row.
        control.Signals.emplace_back(spin, "changed");
    }
    control.Focus = spins[0];
    g_object_set_data(G_OBJECT(spins[0]), "nimbora-row-widget", box);
    control.Get = [spins] {
        std::string text;
        for (GtkWidget* spin : spins) {
            // The comma goes before every number but the first: 10, 20, 300 and 200 become
            // "10,20,300,200".
            text += (text.empty() ? "" : ",") + SpinText(spin);
        }
        return text;
    };
    control.Set = [spins, point](const std::string& text) {
        // Zeros stay in place when the text is empty or does not parse. The parsed lists must have
        // as many numbers as there are spin buttons, two or four, because the loop below indexes
        // by spin button.
        std::vector<std::int32_t> values(spins.size(), 0);
        if (point) {
            if (const auto p = ParsePoint(text)) {
                values = {p->X, p->Y};
            }
        } else if (const auto r = ParseRect(text)) {
            values = {r->Left, r->Top, r->Right, r->Bottom};
        }
        for (std::size_t i = 0; i < spins.size(); ++i) {
            gtk_spin_button_set_value(GTK_SPIN_BUTTON(spins[i]), values[i]);
        }
    };
    return control;
}

RowControl SettingsDialog::NumberSpin(const SettingRow&) {
    // The range covers every 32-bit integer, so a number that ParseInt accepts is shown without
    // clamping.
    GtkWidget* spin = Spin(INT32_MIN, INT32_MAX);
    // Eleven characters fit the longest value, -2147483648.
    gtk_entry_set_width_chars(GTK_ENTRY(spin), 11);
    RowControl control;
    control.Focus = spin;
    control.Signals = {{spin, "changed"}};
    gtk_widget_set_halign(spin, GTK_ALIGN_START);
    control.Get = [spin] { return SpinText(spin); };
    control.Set = [spin](const std::string& text) {
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), ParseInt(text).value_or(0));
    };
    return control;
}

// The control of each kind of row; a kind not here (the headings) has none.
const SettingsDialog::KindControl SettingsDialog::kControls[] = {
    {skList, &SettingsDialog::ListControl},
    {skText, &SettingsDialog::Entry},
    {skPictureFile, &SettingsDialog::PictureEntry},
    {skFolder, &SettingsDialog::FolderEntry},
    {skTransparency, &SettingsDialog::TransparencyScale},
    {skPoint, &SettingsDialog::CoordinateSpins},
    {skRectangle, &SettingsDialog::CoordinateSpins},
    {skFont, &SettingsDialog::FontControls},
    {skNumber, &SettingsDialog::NumberSpin},
};

// Runs the builder found for the row's kind. AddRow uses Focus straight away, so a kind whose rows
// hold a value needs an entry in kControls.
RowControl SettingsDialog::MakeControl(const SettingRow& row) {
    RowControl control;
    for (const KindControl& entry : kControls) {
        if (entry.Kind == row.Kind) {
            control = (this->*entry.Make)(row);
            break;
        }
    }
    // Set after the builder has run, because the assignment from the builder replaces the whole
    // control.
    control.Row = &row;
    return control;
}

// Adds one row of the model in table order. Headings change where later rows go; a row with a
// value gets a caption, a control and an entry in controls_.
void SettingsDialog::AddRow(const SettingRow& row) {
    if (row.Kind == skSectionHeading) {
        AddPage(row.Caption);
        return;
    }
    if (row.Kind == skGroupHeading) {
        if (!page_) {
            AddPage("General");
        }
        GtkWidget* frame = gtk_frame_new(row.Caption.c_str());
        // The framed grid becomes the current one, so the following rows join this group until the
        // next heading.
        grid_ = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(grid_), 6);
        gtk_grid_set_column_spacing(GTK_GRID(grid_), 12);
        gtk_container_set_border_width(GTK_CONTAINER(grid_), 8);
        gtk_container_add(GTK_CONTAINER(frame), grid_);
        gtk_box_pack_start(GTK_BOX(page_), frame, FALSE, FALSE, 0);
        gridRows_ = 0;
        return;
    }
    // Must come before labels_ and currentPage_ are used, since it creates the "General" page for
    // a table that starts without a heading.
    GtkWidget* grid = CurrentGrid();
    GtkWidget* label = gtk_label_new(row.Caption.empty() ? row.Key.c_str() : row.Caption.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // The joined text is a temporary that lives until the call ends, and GTK keeps its own copy.
    gtk_widget_set_tooltip_text(
        label, row.Note.empty() ? row.Key.c_str() : (row.Note + "\n(" + row.Key + ")").c_str());
    // Captions in different groups of a page share one size group, so the controls line up across
    // the frames.
    gtk_size_group_add_widget(labels_, label);
    gtk_grid_attach(GTK_GRID(grid), label, 0, gridRows_, 1, 1);
    // Such a row takes a line in the grid but none in controls_, so ShowValues, Apply and the
    // choice of focus pass it by.
    if (!row.HoldsValue) {
        gtk_grid_attach(GTK_GRID(grid), SmallLabel("(this row cannot be edited)"), 1, gridRows_, 1,
                        1);
        ++gridRows_;
        return;
    }
    RowControl control = MakeControl(row);
    control.Page = currentPage_;
    control.Mark = new ChangeMark{&showing_, false};
    // The mark is freed together with the focus widget, so the RowControl must not delete it.
    g_object_set_data_full(G_OBJECT(control.Focus), "nimbora-touched", control.Mark,
                           [](gpointer data) { delete static_cast<ChangeMark*>(data); });
    for (const auto& [widget, signal] : control.Signals) {
        g_signal_connect_swapped(widget, signal, G_CALLBACK(OnTouched), control.Mark);
    }
    auto* widget =
        static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(control.Focus), "nimbora-row-widget"));
    GtkWidget* place = widget ? widget : control.Focus;
    const std::vector<std::string>& townKeys = options_.Towns.Keys;
    // Number rows listed as town keys keep their spin button as Focus, and Get and Set still work
    // on it; the grid receives the widget that MakeTownChooser returns.
    if (row.Kind == skNumber &&
        std::find(townKeys.begin(), townKeys.end(), row.Key) != townKeys.end()) {
        place = MakeTownChooser(control.Focus, options_.Towns);
    }
    gtk_grid_attach(GTK_GRID(grid), place, 1, gridRows_, 1, 1);
    if (!row.Note.empty()) {
        // A person hovers the control as often as its caption.
        gtk_widget_set_tooltip_text(widget ? widget : control.Focus, row.Note.c_str());
    }
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), control.Focus);
    ++gridRows_;
    // Moved last, because the lines above still read the control.
    controls_.push_back(std::move(control));
}

// Fills the controls from the editor and leaves every row untouched. Setting a widget emits the
// same signals as a person's edit, so showing_ makes OnTouched ignore them meanwhile.
void SettingsDialog::ShowValues() {
    showing_ = true;
    for (RowControl& control : controls_) {
        const StoredSetting* stored = editor_.Stored(*control.Row);
        std::string text;
        // Without a stored value the text stays empty and Set shows the default, which is not
        // written unless the person changes the row.
        if (stored && stored->Value) {
            text = TypedTextOf(*control.Row, *stored->Value);
        }
        control.Set(text);
        control.Mark->Touched = false;
    }
    showing_ = false;
}

void SettingsDialog::Message(GtkMessageType type, const std::string& text) {
    // The text goes in as an argument of "%s", so a percent sign in it is shown and not read as a
    // format.
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(dialog_), GTK_DIALOG_MODAL, type,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

// Returns true when the dialog may close: the changes were applied or there was nothing to apply.
// On false the person has seen a message and the marks remain, so the next press sends the same
// rows again.
bool SettingsDialog::Apply() {
    std::vector<std::string> changes;
    for (const RowControl& control : controls_) {
        if (control.Mark->Touched) {
            // A touched row "Size" showing 12 becomes "Size=12".
            changes.push_back(control.Row->Key + "=" + control.Get());
        }
    }
    // Clears what an earlier failed attempt may have left staged, so that this one holds just the
    // rows gathered above.
    editor_.Discard();
    if (const base::Result<void> staged = editor_.Stage(changes); !staged) {
        Message(GTK_MESSAGE_WARNING, staged.Error() + ".\nNothing was saved.");
        return false;
    }
    // With nothing staged there is no write and no OnApplied call, yet OK still closes the dialog.
    if (!editor_.HasStaged()) {
        return true;
    }
    if (const base::Result<void> applied = editor_.Apply(); !applied) {
        editor_.Discard();
        Message(GTK_MESSAGE_ERROR, applied.Error() + ".");
        return false;
    }
    // The values are now stored, so a second press of Apply does not send them again.
    for (RowControl& control : controls_) {
        control.Mark->Touched = false;
    }
    if (options_.OnApplied) {
        // The callback must leave the dialog open: OnResponse goes on to use the window when OK
        // was pressed.
        options_.OnApplied();
    }
    return true;
}

void SettingsDialog::OnResponse(GtkDialog* dialog, gint response, gpointer data) {
    auto* self = static_cast<SettingsDialog*>(data);
    if (response == GTK_RESPONSE_APPLY) {
        self->Apply();
    } else if (response == GTK_RESPONSE_OK) {
        if (self->Apply()) {
            // The destroy handler deletes self during this call, so nothing may use self
            // afterwards.
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }
    } else {
        // Cancel, Escape and the window's close button arrive here; edits that were not applied
        // are dropped.
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }
}

void SettingsDialog::OnDestroy(GtkWidget*, gpointer data) {
    // Takes over the object that OpenSettingsDialog created with new. It is deleted when this
    // function returns, so the editor and OnClosed can still be used below.
    std::unique_ptr<SettingsDialog> self(static_cast<SettingsDialog*>(data));
    for (GtkSizeGroup* labels : self->pageLabels_) {
        g_object_unref(labels);
    }
    self->editor_.Discard();
    if (self->options_.OnClosed) {
        // Runs for a close by the person and for a gtk_widget_destroy by the holder of the window,
        // which lets the holder clear its pointer in both cases.
        self->options_.OnClosed();
    }
}

// Builds the window, fills it and shows it without waiting for an answer; the rest happens in the
// signal handlers.
GtkWidget* SettingsDialog::Open() {
    const SettingsModel& model = editor_.Model();
    dialog_ = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog_), ("Settings: " + model.Title()).c_str());
    gtk_window_set_default_size(GTK_WINDOW(dialog_), 720, 560);
    gtk_dialog_add_button(GTK_DIALOG(dialog_), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog_), "_Apply", GTK_RESPONSE_APPLY);
    gtk_dialog_add_button(GTK_DIALOG(dialog_), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_OK);

    notebook_ = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook_), TRUE);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog_));
    gtk_container_set_border_width(GTK_CONTAINER(content), 6);
    gtk_box_pack_start(GTK_BOX(content), notebook_, TRUE, TRUE, 0);
    for (const SettingRow& row : model.Rows()) {
        AddRow(row);
    }
    // No heading and no row has made a page, so one is added to hold the message.
    if (pages_ == 0) {
        AddPage("General");
        gtk_box_pack_start(GTK_BOX(page_), gtk_label_new("The plug-in has no settings."), FALSE,
                           FALSE, 0);
    }
    if (!model.Problems().empty()) {
        std::string text = "Rows of the plug-in's table that cannot be edited:";
        for (const std::string& problem : model.Problems()) {
            text += "\n" + problem;
        }
        GtkWidget* note = gtk_label_new(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(note), 0);
        gtk_box_pack_start(GTK_BOX(content), note, FALSE, FALSE, 6);
    }
    // Needs the finished controls_, and runs before the window is shown, so the first sight has
    // the stored values.
    ShowValues();

    g_signal_connect(dialog_, "response", G_CALLBACK(OnResponse), this);
    // From here on the window owns this object in effect: destroying it ends in OnDestroy, which
    // deletes the object.
    g_signal_connect(dialog_, "destroy", G_CALLBACK(OnDestroy), this);
    // Comes before the page is chosen, because a GtkNotebook does not switch to a page whose child
    // is not visible.
    gtk_widget_show_all(dialog_);
    // The focus starts in the row asked for, else in the first row.
    const RowControl* focused = controls_.empty() ? nullptr : &controls_.front();
    // The search runs to the end, so the last of several rows with the same key takes the focus. A
    // key without an editable row leaves the first row chosen.
    for (const RowControl& control : controls_) {
        if (!options_.FocusKey.empty() && control.Row->Key == options_.FocusKey) {
            focused = &control;
        }
    }
    if (focused) {
        // The page is switched first, so the control that takes the focus is on the visible page.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook_), focused->Page);
        gtk_widget_grab_focus(focused->Focus);
    }
    return dialog_;
}

} // namespace

// The returned window may be destroyed by the caller, but the pointer is dead once OnClosed has
// run. The editor must outlive the window.
GtkWidget* OpenSettingsDialog(SettingsEditor& editor, SettingsDialogOptions options) {
    auto* dialog = new SettingsDialog(editor, std::move(options));
    return dialog->Open(); // the dialog deletes itself when its window goes
}

} // namespace nimbora::shell
