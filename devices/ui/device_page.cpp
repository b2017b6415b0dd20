// The generic device page: group boxes of labelled fields in a form, read-back displays with their read
// buttons in rows, each group's buttons under it, the groups in columns in the page's order.
#include "devices/ui/device_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <numeric>

#include "pagekit/hex_field.h"

namespace ts8840::devices::ui {

namespace {

// The page takes the fewest columns (at most three) in which no column of groups is taller than this, the
// room a tall page of the sheet has.
constexpr int kColumnHeight = 560;
constexpr int kMaxColumns = 3;
// A group of more read-back displays than this lays them out in two columns.
constexpr int kDisplaysPerColumn = 12;
constexpr int kDisplayColumnGap = 16;
// Width of a field without a length limit, and the room around a field's characters, in characters.
constexpr int kFreeFieldChars = 10;
constexpr int kFieldSpareChars = 2;
constexpr int kSliderMinimumWidth = 120;
constexpr int kSliderTicks = 16;
// A list named after a text field with this after its label is that field's unit: it sits in the field's row.
constexpr const char* kUnitListSuffix = " unit";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Width of a field that holds `chars` characters.
int FieldWidth(const QWidget* widget, int chars) {
    return widget->fontMetrics().horizontalAdvance(QString(chars + kFieldSpareChars, QLatin1Char('0'))) +
           widget->fontMetrics().averageCharWidth();
}

// The heights of the groups, split in order into `columns` runs; gives the tallest run and fills the start
// index of each run.
int SplitColumns(const std::vector<int>& heights, int columns, std::vector<std::size_t>& starts) {
    const std::size_t n = heights.size();
    // best[k][i]: the least tallest column when the first i groups fill k columns.
    std::vector<std::vector<int>> best(static_cast<std::size_t>(columns) + 1,
                                       std::vector<int>(n + 1, std::numeric_limits<int>::max()));
    std::vector<std::vector<std::size_t>> cut(best.size(), std::vector<std::size_t>(n + 1, 0));
    best[0][0] = 0;
    for (std::size_t k = 1; k < best.size(); ++k) {
        for (std::size_t i = 1; i <= n; ++i) {
            int run = 0;
            for (std::size_t j = i; j-- > 0;) {
                run += heights[j];
                if (best[k - 1][j] == std::numeric_limits<int>::max()) {
                    continue;
                }
                const int tallest = std::max(best[k - 1][j], run);
                if (tallest < best[k][i]) {
                    best[k][i] = tallest;
                    cut[k][i] = j;
                }
            }
        }
    }
    starts.assign(static_cast<std::size_t>(columns), 0);
    std::size_t end = n;
    for (std::size_t k = best.size() - 1; k > 0; --k) {
        starts[k - 1] = cut[k][end];
        end = cut[k][end];
    }
    return best[static_cast<std::size_t>(columns)][n];
}

}  // namespace

// ---- CDevicePageSet ----

CDevicePageSet::CDevicePageSet(pagekit::ISheetServices& sheet, const ChipEntry& chip)
    : m_host(sheet), m_models(MakeChipPages(chip, m_host)) {}

// ---- CDevicePage ----

CDevicePage::CDevicePage(std::shared_ptr<CDevicePageSet> pages, CPageModel& model, QWidget* parent)
    : QWidget(parent), m_pages(std::move(pages)), m_model(model) {
    setObjectName(Text(m_model.Description().className));
    BuildPage();
    Refresh();
    m_model.AddObserver(this);
}

CDevicePage::~CDevicePage() {
    m_model.RemoveObserver(this);
    // The controls go after this object's own part: they must not reach it any more.
    for (const auto& entry : m_textFields) {
        const_cast<QObject*>(entry.first)->removeEventFilter(this);
    }
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
    }
}

void CDevicePage::BuildPage() {
    const PageDescription& page = m_model.Description();
    m_controls.resize(page.fields.size());
    m_buttons.resize(page.buttons.size(), nullptr);
    // The page's groups in its order, then any group a field or button names that the list lacks.
    std::vector<std::string> captions = page.groups;
    auto addCaption = [&captions](const std::string& caption) {
        if (std::find(captions.begin(), captions.end(), caption) == captions.end()) {
            captions.push_back(caption);
        }
    };
    for (const FieldDescription& field : page.fields) {
        if (!field.hidden) {
            addCaption(field.group);
        }
    }
    for (const ButtonDescription& button : page.buttons) {
        addCaption(button.group);
    }
    for (const std::string& caption : captions) {
        if (QGroupBox* group = BuildGroup(caption)) {
            m_groups.push_back(group);
        }
    }
    LayOutGroups();
}

QGroupBox* CDevicePage::BuildGroup(const std::string& caption) {
    const PageDescription& page = m_model.Description();
    auto* box = new QGroupBox(Text(caption));
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    std::vector<std::size_t> displays;
    GroupRows rows;
    for (std::size_t i = 0; i < page.fields.size(); ++i) {
        const FieldDescription& field = page.fields[i];
        if (field.hidden || field.group != caption) {
            continue;
        }
        if (field.kind == FieldKind::kDisplay) {
            displays.push_back(i);
        } else {
            AddField(i, form, rows);
        }
    }
    // The sliders of a group line up: their edits and units take the widest one's room.
    int editWidth = 0;
    int unitWidth = 0;
    for (std::size_t k = 0; k < rows.sliderEdits.size(); ++k) {
        editWidth = std::max(editWidth, rows.sliderEdits[k]->width());
        unitWidth = std::max(unitWidth, rows.sliderUnits[k]->sizeHint().width());
    }
    for (std::size_t k = 0; k < rows.sliderEdits.size(); ++k) {
        rows.sliderEdits[k]->setFixedWidth(editWidth);
        rows.sliderUnits[k]->setFixedWidth(unitWidth);
    }

    // Each display in a row with its label and its read button.
    QGridLayout* displayGrid = nullptr;
    if (!displays.empty()) {
        displayGrid = new QGridLayout;
        const std::size_t perColumn = displays.size() > static_cast<std::size_t>(kDisplaysPerColumn)
                                          ? (displays.size() + 1) / 2
                                          : displays.size();
        for (std::size_t d = 0; d < displays.size(); ++d) {
            const std::size_t index = displays[d];
            const FieldDescription& field = page.fields[index];
            const int row = static_cast<int>(d % perColumn);
            const int column = static_cast<int>(d / perColumn) * 4;
            QLineEdit* display = MakeEdit(index, false);
            auto* label = new QLabel(Text(field.label));
            label->setBuddy(display);
            displayGrid->addWidget(label, row, column);
            displayGrid->addWidget(display, row, column + 1);
            for (std::size_t b = 0; b < page.buttons.size(); ++b) {
                if (m_buttons[b] == nullptr && page.buttons[b].readsDisplay == field.label) {
                    displayGrid->addWidget(MakeButton(b), row, column + 2);
                    break;
                }
            }
            if (column > 0) {
                displayGrid->setColumnMinimumWidth(column - 1, kDisplayColumnGap);
            }
        }
        // Labels, displays and buttons keep together at the left when the group is wider.
        const auto sets = static_cast<int>((displays.size() + perColumn - 1) / perColumn);
        displayGrid->setColumnStretch(sets * 4 - 1, 1);
    }

    // The group's other buttons in a row under its fields.
    QHBoxLayout* buttonRow = nullptr;
    for (std::size_t b = 0; b < page.buttons.size(); ++b) {
        if (m_buttons[b] != nullptr || page.buttons[b].group != caption) {
            continue;
        }
        if (buttonRow == nullptr) {
            buttonRow = new QHBoxLayout;
            buttonRow->addStretch();
        }
        buttonRow->addWidget(MakeButton(b));
    }

    if (form->rowCount() == 0 && displayGrid == nullptr && buttonRow == nullptr) {
        delete form;
        delete box;
        return nullptr;
    }
    auto* layout = new QVBoxLayout(box);
    if (form->rowCount() > 0) {
        layout->addLayout(form);
    } else {
        delete form;
    }
    if (displayGrid != nullptr) {
        layout->addLayout(displayGrid);
    }
    if (buttonRow != nullptr) {
        layout->addLayout(buttonRow);
    }
    return box;
}

void CDevicePage::AddField(std::size_t index, QFormLayout* form, GroupRows& rows) {
    const FieldDescription& field = m_model.Description().fields[index];
    const QString name = Text(m_model.FieldName({index, false}));
    FieldControls& controls = m_controls[index];
    switch (field.kind) {
        case FieldKind::kCheckBox: {
            controls.check = new QCheckBox(Text(field.label));
            controls.check->setObjectName(name);
            connect(controls.check, &QCheckBox::clicked, this,
                    [this, index](bool checked) { OnChecked(index, checked); });
            form->addRow(controls.check);
            break;
        }
        case FieldKind::kList: {
            if (field.radioButtons) {
                AddRadios(index, form);
                break;
            }
            controls.list = new QComboBox;
            controls.list->setObjectName(name);
            for (const ListItem& item : field.items) {
                controls.list->addItem(Text(item.text));
            }
            connect(controls.list, &QComboBox::activated, this,
                    [this, index](int item) { OnListChosen(index, item); });
            // A unit list goes beside its field, where a fixed unit would stand.
            const std::string suffix = kUnitListSuffix;
            if (field.label.size() > suffix.size() &&
                field.label.compare(field.label.size() - suffix.size(), suffix.size(), suffix) == 0) {
                const auto row =
                    rows.editRows.find(field.label.substr(0, field.label.size() - suffix.size()));
                if (row != rows.editRows.end()) {
                    controls.list->setAccessibleName(Text(field.label));
                    controls.list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                    row->second->insertWidget(row->second->count() - 1, controls.list);
                    break;
                }
            }
            form->addRow(Text(field.label), controls.list);
            break;
        }
        case FieldKind::kSlider: {
            const SliderSetup& readback = field.slider;
            controls.slider = new QSlider(Qt::Horizontal);
            controls.slider->setObjectName(name);
            controls.slider->setRange(readback.minimum, readback.maximum);
            controls.slider->setSingleStep(1);
            controls.slider->setPageStep(1);
            controls.slider->setTickPosition(QSlider::TicksBelow);
            // A tick per position, or at most about kSliderTicks of them on a long scale.
            controls.slider->setTickInterval(
                std::max(1, (readback.maximum - readback.minimum + kSliderTicks - 1) / kSliderTicks));
            controls.slider->setMinimumWidth(kSliderMinimumWidth);
            connect(controls.slider, &QSlider::valueChanged, this,
                    [this, index](int position) { OnSliderValue(index, position); });
            connect(controls.slider, &QSlider::sliderReleased, this,
                    [this, index] { OnSliderReleased(index); });
            auto* row = new QHBoxLayout;
            row->addWidget(controls.slider, 1);
            QLineEdit* edit = MakeEdit(index, true);
            row->addWidget(edit);
            // A slider without a unit keeps an empty one, so the group's sliders line up.
            auto* unit = new QLabel(Text(readback.unit));
            row->addWidget(unit);
            rows.sliderEdits.push_back(edit);
            rows.sliderUnits.push_back(unit);
            form->addRow(Text(field.label), row);
            break;
        }
        case FieldKind::kEdit: {
            auto* row = new QHBoxLayout;
            row->addWidget(MakeEdit(index, false));
            if (!field.edit.unit.empty()) {
                row->addWidget(new QLabel(Text(field.edit.unit)));
            }
            row->addStretch();
            rows.editRows[field.label] = row;
            form->addRow(Text(field.label), row);
            break;
        }
        case FieldKind::kDisplay:
            break;
    }
    // A field the user cannot change is shown greyed; register values still reach it.
    if (field.disabled) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{controls.check, controls.list, controls.slider, controls.edit}) {
            if (control != nullptr) {
                control->setEnabled(false);
            }
        }
        if (controls.radios != nullptr) {
            for (QAbstractButton* radio : controls.radios->buttons()) {
                radio->setEnabled(false);
            }
        }
    }
}

void CDevicePage::AddRadios(std::size_t index, QFormLayout* form) {
    const FieldDescription& field = m_model.Description().fields[index];
    FieldControls& controls = m_controls[index];
    controls.radios = new QButtonGroup(this);
    // One under the other, as the tool pages show their header choice.
    auto* row = new QVBoxLayout;
    for (std::size_t item = 0; item < field.items.size(); ++item) {
        auto* radio = new QRadioButton(Text(field.items[item].text));
        radio->setObjectName(Text(field.items[item].text));
        controls.radios->addButton(radio, static_cast<int>(item));
        row->addWidget(radio);
    }
    connect(controls.radios, &QButtonGroup::idClicked, this,
            [this, index](int item) { OnListChosen(index, item); });
    // A group that holds only this choice is captioned by its label already.
    if (field.label == field.group) {
        form->addRow(row);
    } else {
        form->addRow(Text(field.label), row);
    }
}

QLineEdit* CDevicePage::MakeEdit(std::size_t index, bool sliderEdit) {
    const FieldDescription& field = m_model.Description().fields[index];
    auto* edit = new QLineEdit;
    edit->setObjectName(Text(m_model.FieldName({index, sliderEdit})));
    m_controls[index].edit = edit;
    int chars = kFreeFieldChars;
    if (field.kind == FieldKind::kDisplay) {
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignHCenter);
        chars = static_cast<int>(FormatNumber(field.readback.format, 0.0).size());
        edit->setFixedWidth(FieldWidth(edit, chars));
        return edit;
    }
    const std::size_t limit = sliderEdit ? field.slider.textLimit : field.edit.maxLength;
    const bool digitsOnly = sliderEdit ? field.slider.digitsOnly : field.edit.digitsOnly;
    if (limit > 0) {
        edit->setMaxLength(static_cast<int>(limit));
        chars = static_cast<int>(limit);
    }
    if (!sliderEdit && field.edit.upperCase) {
        // The program's register fields: centred capitals.
        pagekit::ConfigureHexField(edit, edit->maxLength());
    } else {
        edit->setAlignment(Qt::AlignRight);
    }
    if (digitsOnly) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    if (!sliderEdit && field.edit.readOnly) {
        edit->setReadOnly(true);
    }
    edit->setFixedWidth(FieldWidth(edit, chars));
    const FieldRef ref{index, sliderEdit};
    connect(edit, &QLineEdit::textEdited, this,
            [this, ref](const QString& text) { OnTextEdited(ref, text); });
    // Enter commits the text as leaving the field does: its check runs.
    connect(edit, &QLineEdit::returnPressed, this, [this, ref] {
        CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
        (void)m_model.UserLeaveField(ref);
    });
    if (!edit->isReadOnly()) {
        m_textFields[edit] = ref;
        edit->installEventFilter(this);
    }
    return edit;
}

QPushButton* CDevicePage::MakeButton(std::size_t index) {
    auto* button = new QPushButton(Text(m_model.Description().buttons[index].label));
    button->setObjectName(Text(m_model.ButtonName(index)));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, index] { OnButton(index); });
    m_buttons[index] = button;
    return button;
}

void CDevicePage::LayOutGroups() {
    std::vector<int> heights;
    for (const QGroupBox* group : m_groups) {
        heights.push_back(group->sizeHint().height());
    }
    // The fewest columns in which every column fits; three when none does.
    const int most = std::clamp(static_cast<int>(m_groups.size()), 1, kMaxColumns);
    std::vector<std::size_t> starts{0};
    int columns = 1;
    for (; columns <= most; ++columns) {
        if (SplitColumns(heights, columns, starts) <= kColumnHeight || columns == most) {
            break;
        }
    }
    auto* layout = new QHBoxLayout(this);
    for (std::size_t c = 0; c < starts.size(); ++c) {
        const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : m_groups.size();
        auto* column = new QVBoxLayout;
        for (std::size_t g = starts[c]; g < end; ++g) {
            column->addWidget(m_groups[g]);
        }
        column->addStretch();
        layout->addLayout(column);
    }
    layout->addStretch();
}

void CDevicePage::PageChanged(const CPageModel& model) {
    (void)model;
    Refresh();
}

void CDevicePage::Refresh() {
    const PageDescription& page = m_model.Description();
    for (std::size_t i = 0; i < page.fields.size(); ++i) {
        const FieldValue& value = m_model.Value(i);
        FieldControls& controls = m_controls[i];
        if (controls.check != nullptr) {
            const QSignalBlocker block(controls.check);
            controls.check->setChecked(value.check != 0);
        }
        if (controls.list != nullptr) {
            const QSignalBlocker block(controls.list);
            controls.list->setCurrentIndex(value.index);
        }
        if (controls.radios != nullptr) {
            // Exclusive buttons cannot all be cleared: none checked needs the group open for a moment.
            controls.radios->setExclusive(false);
            for (QAbstractButton* radio : controls.radios->buttons()) {
                const QSignalBlocker block(radio);
                radio->setChecked(controls.radios->id(radio) == value.index);
            }
            controls.radios->setExclusive(true);
        }
        // A slider the user is dragging stays under the mouse: only its edit follows.
        if (controls.slider != nullptr && !controls.slider->isSliderDown()) {
            const QSignalBlocker block(controls.slider);
            controls.slider->setValue(value.position);
        }
        // Only a text that differs is set, so the cursor stays where the user types.
        if (controls.edit != nullptr && controls.edit->text() != Text(value.text)) {
            const QSignalBlocker block(controls.edit);
            controls.edit->setText(Text(value.text));
        }
    }
}

std::optional<FieldRef> CDevicePage::FindRef(std::string_view name) const {
    return m_model.FindField(name);
}

QCheckBox* CDevicePage::CheckBox(std::string_view name) const {
    const auto ref = FindRef(name);
    return ref && !ref->sliderEdit ? m_controls[ref->index].check : nullptr;
}

QComboBox* CDevicePage::List(std::string_view name) const {
    const auto ref = FindRef(name);
    return ref && !ref->sliderEdit ? m_controls[ref->index].list : nullptr;
}

QButtonGroup* CDevicePage::Radios(std::string_view name) const {
    const auto ref = FindRef(name);
    return ref && !ref->sliderEdit ? m_controls[ref->index].radios : nullptr;
}

QSlider* CDevicePage::Slider(std::string_view name) const {
    const auto ref = FindRef(name);
    return ref && !ref->sliderEdit ? m_controls[ref->index].slider : nullptr;
}

QLineEdit* CDevicePage::Edit(std::string_view name) const {
    const auto ref = FindRef(name);
    if (!ref) {
        return nullptr;
    }
    const FieldControls& controls = m_controls[ref->index];
    // A slider's own name is the slider, not its edit.
    return controls.slider != nullptr && !ref->sliderEdit ? nullptr : controls.edit;
}

QPushButton* CDevicePage::Button(std::string_view name) const {
    const auto index = m_model.FindButton(name);
    return index ? m_buttons[*index] : nullptr;
}

// ---- The user's changes ----

void CDevicePage::OnChecked(std::size_t index, bool checked) {
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    (void)m_model.UserSetCheck(index, checked);
}

void CDevicePage::OnListChosen(std::size_t index, int item) {
    // Choosing the item already shown changes nothing and writes nothing.
    if (item == m_model.Value(index).index) {
        return;
    }
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    (void)m_model.UserSelect(index, item);
}

void CDevicePage::OnSliderValue(std::size_t index, int position) {
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    if (m_controls[index].slider->isSliderDown()) {
        m_model.UserScroll(index, position);
    } else {
        // A key, a click beside the handle or the wheel: each step is a whole scroll.
        (void)m_model.UserEndScroll(index, position);
    }
}

void CDevicePage::OnSliderReleased(std::size_t index) {
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    (void)m_model.UserEndScroll(index, m_controls[index].slider->value());
}

void CDevicePage::OnTextEdited(const FieldRef& ref, const QString& text) {
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    m_model.UserSetText(ref, text.toStdString());
}

void CDevicePage::OnButton(std::size_t index) {
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    // The page's buttons are greyed while the handler runs: a reset's pause lets the window take clicks.
    for (QPushButton* button : m_buttons) {
        if (button != nullptr) {
            button->setEnabled(false);
        }
    }
    (void)m_model.Press(index);
    for (QPushButton* button : m_buttons) {
        if (button != nullptr) {
            button->setEnabled(true);
        }
    }
}

bool CDevicePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus (a message box among them) is no leaving of the field.
        const bool leftField = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        const auto found = m_textFields.find(watched);
        if (leftField && found != m_textFields.end()) {
            CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
            (void)m_model.UserLeaveField(found->second);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The sheet's controls ----

void CDevicePage::WriteAll() {
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    (void)m_model.WriteAll();
}

void CDevicePage::SetAutoWrite(bool on) {
    m_model.SetAutoWrite(on);
}

bool CDevicePage::AutoWrite() const {
    return m_model.AutoWrite();
}

}  // namespace ts8840::devices::ui
