// The PLL device's grid pages, the loop filter page with its pictures, and the grid model over a page model.
#include "devices/ui/pll_pages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "devices/pll_files.h"
#include "devices/pll_memory.h"
#include "devices/pll_pages.h"
#include "pagekit/folder_settings.h"
#include "pagekit/sheet_services.h"

namespace ts8840::devices::ui {

namespace {

// Texts of the pages.
constexpr const char* kSettingsGroup = "TS61510";
// The keys under kSettingsGroup that remember the last folder used for register table files and
// for serial memory image files, one key for each kind.
constexpr const char* kPllFolderSetting = "WorkingDirPll";
constexpr const char* kEepromFolderSetting = "WorkingDirEeprom";
constexpr const char* kOpenTitle = "Select Open File";
constexpr const char* kSaveTitle = "Select Save File";
// The filter and default extension strings go unchanged into each file dialog request.
constexpr const char* kPllFilter = "All files (*.gub)|*.gub||";
constexpr const char* kPllExtension = "*.gub";
constexpr const char* kEepromFilter = "All files (*.gua)|*.gua||";
constexpr const char* kEepromExtension = "*.gua";
constexpr const char* kOpen = "Open";
constexpr const char* kSave = "Save";
constexpr const char* kWrite = "Write";
constexpr const char* kGridGroup = "PLL Registers";
constexpr const char* kBoardGroup = "Select Target Board";
constexpr const char* kHeader1 = "H-WIRE Header 1";
constexpr const char* kHeader2 = "H-WIRE Header 2";
constexpr const char* kSingleGroup = "Write a Register";
constexpr const char* kResetGroup = "Reset Device";
constexpr const char* kEepromGroup = "EEPROM ";
constexpr const char* kLockGroup = "Lock Detect";
constexpr const char* kMemoryGroup = "Serial Memory";
constexpr const char* kInputsGroup = "Inputs";
constexpr const char* kOutputsGroup = "Outputs";
constexpr const char* kUnitSuffix = " unit";

// The fields and buttons of the pages, by the console's names.
constexpr const char* kBoardField = "Select Target Board";
// Names by which FindField and FindButton look up the page model's fields and buttons; a name the
// description lacks leaves its control unbound.
constexpr const char* kAddressField = "Register Address";
constexpr const char* kDataField = "Register Data";
constexpr const char* kSelectField = "S1 - S4";
constexpr const char* kLd1Field = "LD PLL1";
constexpr const char* kLd2Field = "LD PLL2";
// These continue the name series of the six row buttons Write, Write#2 … Write#6.
constexpr const char* kProgramButton = "Write#7";
constexpr const char* kSingleButton = "Write#8";
constexpr const char* kResetButton = "Reset";
constexpr const char* kSetButton = "Set";
constexpr const char* kReadButton = "Read";
constexpr const char* kWriteButton = "Write";
constexpr const char* kClearButton = "Clear";
constexpr const char* kCalculateButton = "Calculate";
constexpr const char* kAchievedField = "Achieved";
// Each input name also names its edit field, and, with kUnitSuffix appended, an optional unit
// list.
constexpr const char* kFilterInputs[] = {"Desired Frequency",
                                         "Comparison Frequency",
                                         "Loop Bandwidth",
                                         "VCO Gain",
                                         "Phase Comparator Gain",
                                         "Desired Phase Margin",
                                         "Desired Attenuation from the LPF"};
// Each output name names a read-only edit, and, with kUnitSuffix appended, the label that shows
// its unit.
constexpr const char* kFilterOutputs[] = {"C1", "C2", "C3", "R1", "R2", "T1", "T2", "T3"};

// Texts of the circuit pictures.
constexpr const char* kPictureDetector = "PD / CP";
constexpr const char* kPictureFilter = "LPF";
constexpr const char* kPictureVco = "VCO";
constexpr const char* kPictureDivider = "\u00F7 N";
constexpr const char* kPictureReference = "Fcomp";
constexpr const char* kPictureOutput = "Fout";
constexpr const char* kPictureCurrent = "Icp";
constexpr const char* kPictureToVco = "to VCO";

// Grid geometry.
constexpr int kRowHeight = 22;
constexpr int kRegisterNameWidth = 72;
constexpr int kBitWidth = 32;
constexpr int kHexWidth = 62;
constexpr int kRowButtonPadding = 24;
// Widths of the serial memory grid's columns, indexed by column number.
constexpr int kMemoryWidths[] = {66, 250, 48, 52, 64, 48, 28, 28, 28, 28, 28, 28, 28, 28};
constexpr int kMemoryVisibleRows = 20;
const QColor kDescriptionShade(0xD9, 0xD9, 0xD9);
// The register rows below the grid's header row, each given one Write button.
constexpr int kRegisterRows = 6;
// Input edits are made wide enough for this many zero digits.
constexpr int kLineEditChars = 8;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A grid's total width with a frame.
int GridWidth(const QTableView* view) {
    // Both sides of the frame count. The columns are summed over the model's column count, so
    // their widths must be set before this is called.
    int width = 2 * view->frameWidth();
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        width += view->columnWidth(column);
    }
    return width;
}

// Writes a table file's block through a save file, so a failed save leaves the old file whole.
bool SaveBlock(const QString& path, const std::vector<std::uint8_t>& block) {
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const auto size = static_cast<qint64>(block.size());
    // A short write, a failed flush or any device error discards the temporary file instead of
    // committing it.
    if (file.write(reinterpret_cast<const char*>(block.data()), size) != size || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    // The result is the commit's result; false means the old file was kept.
    return file.commit();
}

pagekit::FileDialogRequest FileRequest(QWidget* owner, const char* title, const char* filter,
                                       const char* extension, const QString& folder) {
    pagekit::FileDialogRequest request;
    request.owner = owner;
    request.title = QString::fromUtf8(title);
    request.filter = filter;
    request.defaultExtension = QString::fromUtf8(extension);
    request.startFolder = folder;
    // The request asks for no overwrite prompt.
    request.overwritePrompt = false;
    return request;
}

}  // namespace

// ---- CPllGridModel ----

CPllGridModel::CPllGridModel(CSheetDeviceHost& host, CPageModel& model, Layout layout, QObject* parent)
    : QAbstractTableModel(parent), m_host(host), m_model(model), m_layout(std::move(layout)) {
    // Paired with the removal in the destructor; CPllPageBase deletes its grid models early so
    // this removal runs while the page model still exists.
    m_model.AddObserver(this);
}

CPllGridModel::~CPllGridModel() {
    m_model.RemoveObserver(this);
}

int CPllGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows or columns.
    return parent.isValid() ? 0 : m_layout.rows;
}

int CPllGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_layout.columns;
}

QVariant CPllGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Cells that the layout maps to a field show the model's current text; all other cells show
    // fixed captions from the layout.
    const std::optional<std::size_t> field = m_layout.field(index.row(), index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return field ? Text(m_model.Value(*field).text) : m_layout.text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::BackgroundRole:
            // Only non-field cells can be shaded, so editable cells keep the view's normal
            // background.
            if (!field && m_layout.shaded(index.row(), index.column())) {
                return QBrush(m_layout.shade);
            }
            return {};
        default:
            return {};
    }
}

Qt::ItemFlags CPllGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    if (m_layout.field(index.row(), index.column())) {
        // Only field cells may be selected and edited; caption cells stay enabled so they still
        // draw normally.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
    return Qt::ItemIsEnabled;
}

bool CPllGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only an edit commit is accepted; other roles and caption cells are refused.
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    const std::optional<std::size_t> field = m_layout.field(index.row(), index.column());
    if (!field) {
        return false;
    }
    // While the model takes the text, the grid's parent, the page that created it, is the host's
    // owner. A parent that is not a widget gives null.
    CSheetDeviceHost::OwnerScope owner(m_host, qobject_cast<QWidget*>(parent()));
    // The cell then shows whatever the model holds, because data() reads the model and not the
    // edited text.
    m_model.UserSetText({*field, false}, value.toString().toStdString());
    return true;
}

void CPllGridModel::PageChanged(const CPageModel& model) {
    (void)model;
    // Every cell is reported as changed, since the observer call does not say which fields moved.
    emit dataChanged(index(0, 0), index(m_layout.rows - 1, m_layout.columns - 1));
}

QTableView* MakeGridView(CPllGridModel* model, int rowHeight, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    // The model's own first row, and first columns, carry the captions, so the view's headers are
    // hidden.
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    // Fixed row heights keep the grid's rows in line with the Write buttons placed beside it.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing into a selected cell starts editing it, as do a double click and a click on a
    // selected cell.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    return view;
}

// ---- CPllPageBase ----

CPllPageBase::CPllPageBase(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages,
                           CPageModel& model, QWidget* parent)
    : QWidget(parent), m_sheet(sheet), m_pages(std::move(pages)), m_model(model) {
    // The object name comes from the description's class name, so the page can be found by it.
    setObjectName(Text(m_model.Description().className));
    // Every model change reaches Refresh through PageChanged.
    m_model.AddObserver(this);
}

CPllPageBase::~CPllPageBase() {
    m_model.RemoveObserver(this);
    // The grids' models observe the page model, which may go with m_pages before the children do.
    for (CPllGridModel* grid : findChildren<CPllGridModel*>()) {
        delete grid;
    }
    // Qt destroys the children only after this destructor and the members have run, so no signal
    // emitted then may reach this page's lambdas.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
    }
}

QLineEdit* CPllPageBase::BindEdit(const std::string& name, bool readOnly) {
    auto* edit = new QLineEdit(this);
    // A read-only edit gets no handler below; only Refresh fills it.
    edit->setReadOnly(readOnly);
    edit->setObjectName(Text(name));
    // An edit whose name has no field stays unbound but is still kept for Edit().
    const std::optional<FieldRef> ref = m_model.FindField(name);
    if (ref && !readOnly) {
        const FieldRef field = *ref;
        // textEdited fires only when the user types, not on setText in Refresh, so showing a model
        // value is not sent back to the model.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            // The page is the host's owner for the duration of the model call.
            CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
            m_model.UserSetText(field, text.toStdString());
        });
    }
    m_edits[name] = edit;
    return edit;
}

QComboBox* CPllPageBase::BindList(const std::string& name) {
    auto* list = new QComboBox(this);
    list->setObjectName(Text(name));
    const std::optional<FieldRef> ref = m_model.FindField(name);
    if (ref) {
        // Items are added in the description's order, so a combo index equals the model's item
        // index.
        for (const ListItem& item : m_model.Description().fields[ref->index].items) {
            list->addItem(Text(item.text));
        }
        const std::size_t index = ref->index;
        // activated is emitted only on a user choice, never on setCurrentIndex.
        connect(list, qOverload<int>(&QComboBox::activated), this, [this, index](int item) {
            // Choosing the item already held sends nothing to the model.
            if (item == m_model.Value(index).index) {
                return;
            }
            CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
            (void)m_model.UserSelect(index, item);
        });
    }
    m_lists[name] = list;
    return list;
}

QPushButton* CPllPageBase::BindButton(const std::string& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    // The name is captured by copy, so the lambda keeps its own name after the caller's string is
    // gone.
    connect(button, &QPushButton::clicked, this, [this, name] { (void)Press(name); });
    m_buttons[name] = button;
    return button;
}

QLabel* CPllPageBase::BindLabel(const std::string& name) {
    auto* label = new QLabel(this);
    label->setObjectName(Text(name));
    m_labels[name] = label;
    return label;
}

ActionResult CPllPageBase::Press(const std::string& name) {
    // Buttons are pressed by name through the model's button list.
    const std::optional<std::size_t> button = m_model.FindButton(name);
    if (!button) {
        // A name the model lacks does nothing and reports kDone.
        return ActionResult::kDone;
    }
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    // The page's buttons are greyed while the handler runs: a reset's pause lets the window take clicks.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    // Only buttons that are enabled now get greyed and then re-enabled, so a button that was
    // disabled before the press stays disabled.
    std::vector<QPushButton*> greyed;
    for (QPushButton* control : buttons) {
        if (control->isEnabled()) {
            control->setEnabled(false);
            greyed.push_back(control);
        }
    }
    // The handler's result goes back to the caller after the buttons are restored.
    const ActionResult result = m_model.Press(*button);
    for (QPushButton* control : greyed) {
        control->setEnabled(true);
    }
    return result;
}

QLineEdit* CPllPageBase::Edit(const std::string& name) const {
    const auto found = m_edits.find(name);
    return found == m_edits.end() ? nullptr : found->second;
}

QComboBox* CPllPageBase::List(const std::string& name) const {
    const auto found = m_lists.find(name);
    return found == m_lists.end() ? nullptr : found->second;
}

QPushButton* CPllPageBase::Button(const std::string& name) const {
    const auto found = m_buttons.find(name);
    return found == m_buttons.end() ? nullptr : found->second;
}

void CPllPageBase::WriteAll() {
    // The page is the host's owner while every field is written; the result is dropped.
    CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
    (void)m_model.WriteAll();
}

void CPllPageBase::SetAutoWrite(bool on) {
    // The flag lives in the model, so every widget of this page sees the same state.
    m_model.SetAutoWrite(on);
}

bool CPllPageBase::AutoWrite() const {
    return m_model.AutoWrite();
}

void CPllPageBase::PageChanged(const CPageModel& model) {
    (void)model;
    Refresh();
}

void CPllPageBase::Refresh() {
    // Edits are compared before setText, because setText moves the caret to the end and would
    // disturb an edit the user is typing in.
    for (const auto& [name, edit] : m_edits) {
        // A name without a field keeps whatever text its edit has.
        if (const auto ref = m_model.FindField(name)) {
            const QString text = Text(m_model.ValueText(*ref));
            if (edit->text() != text) {
                edit->setText(text);
            }
        }
    }
    for (const auto& [name, list] : m_lists) {
        if (const auto ref = m_model.FindField(name)) {
            // The list's signals are blocked while its index is set, so no change handler runs for
            // a value that came from the model.
            const QSignalBlocker block(list);
            list->setCurrentIndex(m_model.Value(ref->index).index);
        }
    }
    for (const auto& [name, label] : m_labels) {
        if (const auto ref = m_model.FindField(name)) {
            // Labels are rewritten each time without a comparison, since they have no caret.
            label->setText(Text(m_model.ValueText(*ref)));
        }
    }
}

// ---- C610Page1 ----

C610Page1::C610Page1(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages, CPageModel& model,
                     QWidget* parent)
    : CPllPageBase(sheet, std::move(pages), model, parent) {
    CPllGridModel::Layout layout;
    layout.rows = devices::C610Page1::kGridRows;
    layout.columns = devices::C610Page1::kGridColumns;
    // The field of register row 1, column 1 is the base; the cell fields follow one another row by
    // row.
    const std::size_t firstCell = devices::C610Page1::CellField(m_model, 1, 1);
    layout.field = [firstCell](int row, int column) -> std::optional<std::size_t> {
        // The header row and the name column map to no field.
        if (row < 1 || column < 1) {
            return std::nullopt;
        }
        // Each row holds kGridColumns − 1 fields. For example, row 2, column 3 gives firstCell +
        // (kGridColumns − 1) + 2.
        return firstCell +
               static_cast<std::size_t>((row - 1) * (devices::C610Page1::kGridColumns - 1) + (column - 1));
    };
    layout.text = [](int row, int column) {
        // text is only asked for non-field cells: row 0 shows its column header, column 0 shows
        // its row header.
        return Text(row == 0 ? devices::C610Page1::ColumnHeader(column) : devices::C610Page1::RowHeader(row));
    };
    layout.shaded = [](int row, int column) { return row == 0 || column == 0; };
    // Header cells take the palette's button colour, so they look like header sections.
    layout.shade = palette().color(QPalette::Button);
    // With the page as parent, the destructor finds this model and deletes it before the page
    // model can go.
    auto* gridModel = new CPllGridModel(m_pages->Host(), m_model, std::move(layout), this);

    auto* gridGroup = new QGroupBox(QString::fromUtf8(kGridGroup), this);
    m_grid = MakeGridView(gridModel, kRowHeight, gridGroup);
    m_grid->setObjectName(QStringLiteral("PllRegisters"));
    // The name column, then the bit columns 1 to kGridColumns − 2, then the hex column last.
    m_grid->setColumnWidth(0, kRegisterNameWidth);
    for (int column = 1; column < devices::C610Page1::kGridColumns - 1; ++column) {
        m_grid->setColumnWidth(column, kBitWidth);
    }
    m_grid->setColumnWidth(devices::C610Page1::kGridColumns - 1, kHexWidth);
    // Without scroll bars, the fixed size below shows every cell exactly.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is kGridRows rows of kRowHeight plus the top and bottom frame.
    m_grid->setFixedSize(GridWidth(m_grid),
                         devices::C610Page1::kGridRows * kRowHeight + 2 * m_grid->frameWidth());

    // One "Write" beside each register row.
    auto* rowButtons = new QVBoxLayout;
    rowButtons->setSpacing(0);
    // The leading space equals the header row plus the top frame, so the first button lines up
    // with register row 1.
    rowButtons->addSpacing(kRowHeight + m_grid->frameWidth());
    for (int row = 1; row <= kRegisterRows; ++row) {
        // Row 1 is "Write", and rows 2 to 6 are "Write#2" to "Write#6", which the model's buttons
        // are looked up by.
        const std::string name =
            row == 1 ? std::string(kWrite) : std::string(kWrite) + "#" + std::to_string(row);
        QPushButton* button = BindButton(name, QString::fromUtf8(kWrite));
        button->setFixedHeight(kRowHeight);
        // Narrow, so the grid and its buttons fit the tab's width.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QString::fromUtf8(kWrite)) +
                              kRowButtonPadding);
        rowButtons->addWidget(button);
    }
    rowButtons->addStretch();
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(m_grid);
    gridRow->addLayout(rowButtons);
    gridRow->addStretch();
    auto* fileRow = new QHBoxLayout;
    // The bank Write under the grid is model button "Write#7", pressed through Press like the
    // rest.
    fileRow->addWidget(BindButton(kProgramButton, QString::fromUtf8(kWrite)));
    // Open and Save are not model buttons; they call this page's file handlers directly.
    m_open = new QPushButton(QString::fromUtf8(kOpen), gridGroup);
    m_save = new QPushButton(QString::fromUtf8(kSave), gridGroup);
    fileRow->addWidget(m_open);
    fileRow->addWidget(m_save);
    fileRow->addStretch();
    auto* gridLayout = new QVBoxLayout(gridGroup);
    gridLayout->addLayout(gridRow);
    gridLayout->addLayout(fileRow);
    connect(m_open, &QPushButton::clicked, this, &C610Page1::Open);
    connect(m_save, &QPushButton::clicked, this, &C610Page1::Save);

    auto* board = new QGroupBox(QString::fromUtf8(kBoardGroup), this);
    m_header1 = new QRadioButton(QString::fromUtf8(kHeader1), board);
    m_header2 = new QRadioButton(QString::fromUtf8(kHeader2), board);
    auto* boardLayout = new QVBoxLayout(board);
    boardLayout->addWidget(m_header1);
    boardLayout->addWidget(m_header2);
    boardLayout->addStretch();
    // FieldIndex looks the board field up once; the radios below capture the index.
    const std::size_t boardField = m_model.FieldIndex(kBoardField);
    for (QRadioButton* radio : {m_header1, m_header2}) {
        // Header 1 stands for list item 0 and header 2 for item 1.
        const int item = radio == m_header1 ? 0 : 1;
        connect(radio, &QRadioButton::clicked, this, [this, boardField, item] {
            // Clicking the radio already chosen sends nothing to the model.
            if (m_model.Value(boardField).index == item) {
                return;
            }
            CSheetDeviceHost::OwnerScope owner(m_pages->Host(), this);
            (void)m_model.UserSelect(boardField, item);
        });
    }

    auto* single = new QGroupBox(QString::fromUtf8(kSingleGroup), this);
    auto* singleForm = new QFormLayout(single);
    QLineEdit* address = BindEdit(kAddressField, false);
    // The address takes one character and the data four; the widths give room for three and six
    // zero digits plus 8 pixels.
    address->setMaxLength(1);
    address->setFixedWidth(address->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 8);
    QLineEdit* data = BindEdit(kDataField, false);
    data->setMaxLength(4);
    data->setFixedWidth(data->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8);
    singleForm->addRow(QString::fromUtf8(kAddressField), address);
    singleForm->addRow(QString::fromUtf8(kDataField), data);
    singleForm->addRow(BindButton(kSingleButton, QString::fromUtf8(kWrite)));

    auto* reset = new QGroupBox(QString::fromUtf8(kResetGroup), this);
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(BindButton(kResetButton, QString::fromUtf8(kResetButton)));
    resetLayout->addStretch();

    auto* eeprom = new QGroupBox(QString::fromUtf8(kEepromGroup), this);
    auto* eepromForm = new QFormLayout(eeprom);
    eepromForm->addRow(QString::fromUtf8(kSelectField), BindList(kSelectField));
    eepromForm->addRow(BindButton(kSetButton, QString::fromUtf8(kSetButton)));

    auto* lock = new QGroupBox(QString::fromUtf8(kLockGroup), this);
    auto* lockForm = new QFormLayout(lock);
    for (const char* name : {kLd1Field, kLd2Field}) {
        // The lock detect values are read-only displays, filled by Refresh.
        QLineEdit* display = BindEdit(name, true);
        display->setFixedWidth(display->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 8);
        display->setAlignment(Qt::AlignCenter);
        lockForm->addRow(QString::fromUtf8(name), display);
    }
    lockForm->addRow(BindButton(kReadButton, QString::fromUtf8(kReadButton)));

    auto* lower = new QHBoxLayout;
    for (QGroupBox* group : {board, single, reset, eeprom, lock}) {
        // Groups are top-aligned, so a shorter box does not stretch to the tallest.
        lower->addWidget(group, 0, Qt::AlignTop);
    }
    lower->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(gridGroup);
    outer->addLayout(lower);
    outer->addStretch();

    // The remembered folder is read into m_folder before any dialog can open.
    pagekit::ReadFolderSettings(m_sheet.Settings(), m_sheet.Ui(), this, QString::fromUtf8(kSettingsGroup),
                                {QString::fromUtf8(kPllFolderSetting)}, {&m_folder});
    // The first fill of every control; later ones come from PageChanged.
    Refresh();
}

QRadioButton* C610Page1::HeaderButton(int header) const {
    // Any number other than 2 gives the first header's radio.
    return header == 2 ? m_header2 : m_header1;
}

void C610Page1::Refresh() {
    CPllPageBase::Refresh();
    // The radios are set only once they exist.
    if (m_header1 != nullptr) {
        // Item 1 of the board field means header 2; any other item checks header 1.
        const bool second = m_model.Value(m_model.FieldIndex(kBoardField)).index == 1;
        m_header1->setChecked(!second);
        m_header2->setChecked(second);
    }
}

void C610Page1::Open() {
    const QString path =
        m_sheet.Ui().OpenFileName(FileRequest(this, kOpenTitle, kPllFilter, kPllExtension, m_folder));
    // An empty path means the dialog was cancelled, and nothing changes.
    if (path.isEmpty()) {
        return;
    }
    // The folder is remembered even if the file then cannot be read.
    m_folder = pagekit::FolderOf(path);
    pagekit::WriteFolderSetting(m_sheet.Settings(), QString::fromUtf8(kSettingsGroup),
                                QString::fromUtf8(kPllFolderSetting), m_folder);
    // A file that cannot be read is ignored; the registers are not sent.
    if (const auto block = ReadTableFileBlock(path.toStdString())) {
        // The decoded table is handed to the model through SetTable.
        devices::C610Page1::SetTable(m_model, DecodePllTable(*block));
    }
}

void C610Page1::Save() {
    const QString path =
        m_sheet.Ui().SaveFileName(FileRequest(this, kSaveTitle, kPllFilter, kPllExtension, m_folder));
    // A cancelled dialog changes nothing, not even the remembered folder.
    if (path.isEmpty()) {
        return;
    }
    m_folder = pagekit::FolderOf(path);
    pagekit::WriteFolderSetting(m_sheet.Settings(), QString::fromUtf8(kSettingsGroup),
                                QString::fromUtf8(kPllFolderSetting), m_folder);
    // A file that cannot be written is left as it was, without a message.
    (void)SaveBlock(path, EncodePllTable(devices::C610Page1::Table(m_model)));
}

// ---- C610Page3 ----

C610Page3::C610Page3(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages, CPageModel& model,
                     QWidget* parent)
    : CPllPageBase(sheet, std::move(pages), model, parent) {
    // One description row is built for each serial memory address; row r of the grid describes
    // address r − 1.
    const std::vector<std::string> headers = SerialMemoryHeaders();
    std::vector<SerialMemoryRow> rows;
    for (std::size_t address = 0; address < kSerialMemoryBytes; ++address) {
        rows.push_back(SerialMemoryRowOf(address));
    }
    CPllGridModel::Layout layout;
    layout.rows = devices::C610Page3::kGridRows;
    layout.columns = devices::C610Page3::kGridColumns;
    // The base is the field of row 1's first hex cell; the fields run row by row from there.
    const std::size_t firstCell = devices::C610Page3::CellField(m_model, 1, devices::C610Page3::kHexColumn);
    layout.field = [firstCell](int row, int column) -> std::optional<std::size_t> {
        // Rows below the header and columns from kHexColumn on are fields; the columns to the left
        // describe the address.
        if (row < 1 || column < devices::C610Page3::kHexColumn) {
            return std::nullopt;
        }
        // For example, row 3, column kHexColumn + 1 gives firstCell + 2 × cellsPerRow + 1.
        const int cellsPerRow = devices::C610Page3::kGridColumns - devices::C610Page3::kHexColumn;
        return firstCell +
               static_cast<std::size_t>((row - 1) * cellsPerRow + (column - devices::C610Page3::kHexColumn));
    };
    // headers and rows are captured by value, so the lambda owns them after the constructor
    // returns.
    layout.text = [headers, rows](int row, int column) {
        if (row == 0) {
            // The header row is indexed by column, so headers needs at least kGridColumns entries.
            return Text(headers[static_cast<std::size_t>(column)]);
        }
        const SerialMemoryRow& described = rows[static_cast<std::size_t>(row - 1)];
        switch (column) {
            case 0:
                return Text(described.address);
            case 1:
                return Text(described.function);
            case 2:
                return Text(described.select);
            case 3:
                return Text(described.pll);
            // Any caption column from 4 up to kHexColumn − 1 shows the register text; field cells
            // never reach this lambda.
            default:
                return Text(described.reg);
        }
    };
    layout.shaded = [](int row, int column) { return row == 0 || column < devices::C610Page3::kHexColumn; };
    // Description cells, and the header row, use the fixed shade.
    layout.shade = kDescriptionShade;
    auto* gridModel = new CPllGridModel(m_pages->Host(), m_model, std::move(layout), this);

    auto* group = new QGroupBox(QString::fromUtf8(kMemoryGroup), this);
    m_grid = MakeGridView(gridModel, kRowHeight, group);
    m_grid->setObjectName(QStringLiteral("SerialMemory"));
    for (int column = 0; column < devices::C610Page3::kGridColumns; ++column) {
        // Each column's width comes from kMemoryWidths at the same index.
        m_grid->setColumnWidth(column, kMemoryWidths[column]);
    }
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Vertical scrolling stays on, so the width reserves room for its scroll bar.
    m_grid->setFixedWidth(GridWidth(m_grid) + m_grid->verticalScrollBar()->sizeHint().width());
    // At least kMemoryVisibleRows rows are shown; the stretch factor below lets the grid grow with
    // the page.
    m_grid->setMinimumHeight(kMemoryVisibleRows * kRowHeight);

    auto* buttons = new QHBoxLayout;
    m_open = new QPushButton(QString::fromUtf8(kOpen), group);
    m_save = new QPushButton(QString::fromUtf8(kSave), group);
    buttons->addWidget(m_open);
    buttons->addWidget(m_save);
    // These three go through RunWithButtonsDisabled instead of BindButton so a kit failure can
    // disable them; they are still kept in m_buttons for Button().
    for (const char* name : {kReadButton, kWriteButton, kClearButton}) {
        QPushButton* button = new QPushButton(QString::fromUtf8(name), group);
        connect(button, &QPushButton::clicked, this, [this, name] { RunWithButtonsDisabled(name); });
        m_buttons[name] = button;
        buttons->addWidget(button);
    }
    buttons->addStretch();
    connect(m_open, &QPushButton::clicked, this, &C610Page3::Open);
    connect(m_save, &QPushButton::clicked, this, &C610Page3::Save);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid, 1);
    groupLayout->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);

    pagekit::ReadFolderSettings(m_sheet.Settings(), m_sheet.Ui(), this, QString::fromUtf8(kSettingsGroup),
                                {QString::fromUtf8(kEepromFolderSetting)}, {&m_folder});
    Refresh();
}

void C610Page3::RunWithButtonsDisabled(const std::string& button) {
    // Press has already re-enabled the greyed buttons, so on kKitFailed the three are disabled
    // after that restore.
    if (Press(button) == ActionResult::kKitFailed) {
        // The program ends: the three buttons stay disabled.
        for (const char* name : {kReadButton, kWriteButton, kClearButton}) {
            m_buttons[name]->setEnabled(false);
        }
    }
}

// Same flow as the register page, but with the EEPROM folder setting and the image decoder.
void C610Page3::Open() {
    const QString path =
        m_sheet.Ui().OpenFileName(FileRequest(this, kOpenTitle, kEepromFilter, kEepromExtension, m_folder));
    if (path.isEmpty()) {
        return;
    }
    m_folder = pagekit::FolderOf(path);
    pagekit::WriteFolderSetting(m_sheet.Settings(), QString::fromUtf8(kSettingsGroup),
                                QString::fromUtf8(kEepromFolderSetting), m_folder);
    if (const auto block = ReadTableFileBlock(path.toStdString())) {
        // An unreadable file is ignored, and the model's image stays as it was.
        devices::C610Page3::SetImage(m_model, DecodeSerialMemoryImage(*block));
    }
}

void C610Page3::Save() {
    const QString path =
        m_sheet.Ui().SaveFileName(FileRequest(this, kSaveTitle, kEepromFilter, kEepromExtension, m_folder));
    if (path.isEmpty()) {
        return;
    }
    m_folder = pagekit::FolderOf(path);
    pagekit::WriteFolderSetting(m_sheet.Settings(), QString::fromUtf8(kSettingsGroup),
                                QString::fromUtf8(kEepromFolderSetting), m_folder);
    (void)SaveBlock(path, EncodeSerialMemoryImage(devices::C610Page3::Image(m_model)));
}

// ---- CLoopFilterPictures ----

namespace {

// The drawing coordinates in paintEvent assume this size.
constexpr int kPictureWidth = 660;
constexpr int kPictureHeight = 150;

void Block(QPainter& painter, const QRectF& box, const char* text) {
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, QString::fromUtf8(text));
}

void Arrow(QPainter& painter, QPointF from, QPointF to) {
    painter.drawLine(from, to);
    // The line is divided by at least 1, so a zero-length line gives a zero direction instead of a
    // division by zero.
    const QPointF direction = (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
    // A unit normal, perpendicular to the line, spreads the head's base.
    const QPointF normal(-direction.y(), direction.x());
    QPainterPath head;
    head.moveTo(to);
    // The head's base sits 7 pixels back from the tip and 4 pixels to each side.
    head.lineTo(to - direction * 7 + normal * 4);
    head.lineTo(to - direction * 7 - normal * 4);
    head.closeSubpath();
    // The head is filled in the pen's colour, so it matches the line.
    painter.fillPath(head, painter.pen().color());
}

// A resistor as a box along the line from `a` to `b` (horizontal or vertical).
void Resistor(QPainter& painter, QPointF a, QPointF b, const char* label) {
    // Equal y means horizontal; any other pair of points is drawn as vertical.
    const bool horizontal = a.y() == b.y();
    const QPointF middle = (a + b) / 2;
    // A 30 × 10 body lies along the line, centred between the two ends.
    const QSizeF body = horizontal ? QSizeF(30, 10) : QSizeF(10, 30);
    const QRectF box(middle - QPointF(body.width() / 2, body.height() / 2), body);
    if (horizontal) {
        // Leads join each end to the body, so the line is not drawn through the box.
        painter.drawLine(a, QPointF(box.left(), a.y()));
        painter.drawLine(QPointF(box.right(), a.y()), b);
        // A horizontal resistor's label sits above the body, a vertical one's to its right.
        painter.drawText(QRectF(box.left(), box.top() - 18, box.width(), 16), Qt::AlignCenter, label);
    } else {
        painter.drawLine(a, QPointF(a.x(), box.top()));
        painter.drawLine(QPointF(a.x(), box.bottom()), b);
        painter.drawText(QRectF(box.right() + 4, box.top(), 30, box.height()), Qt::AlignVCenter, label);
    }
    painter.drawRect(box);
}

// A capacitor on a vertical line from `a` down to `b`.
void Capacitor(QPainter& painter, QPointF a, QPointF b, const char* label) {
    // The two plates sit 3 pixels either side of the midpoint, and the lead is broken between
    // them.
    const double middle = (a.y() + b.y()) / 2;
    painter.drawLine(a, QPointF(a.x(), middle - 3));
    painter.drawLine(QPointF(a.x(), middle + 3), b);
    // Each plate is 20 pixels wide, centred on the line.
    painter.drawLine(QPointF(a.x() - 10, middle - 3), QPointF(a.x() + 10, middle - 3));
    painter.drawLine(QPointF(a.x() - 10, middle + 3), QPointF(a.x() + 10, middle + 3));
    painter.drawText(QRectF(a.x() + 13, middle - 8, 30, 16), Qt::AlignVCenter, label);
}

void Ground(QPainter& painter, QPointF at) {
    // Three lines, 18, 12 and 6 pixels wide, stacked 3 pixels apart.
    painter.drawLine(QPointF(at.x() - 9, at.y()), QPointF(at.x() + 9, at.y()));
    painter.drawLine(QPointF(at.x() - 6, at.y() + 3), QPointF(at.x() + 6, at.y() + 3));
    painter.drawLine(QPointF(at.x() - 3, at.y() + 6), QPointF(at.x() + 3, at.y() + 6));
}

void Node(QPainter& painter, QPointF at) {
    // The brush is reset after the dot, so rectangles drawn later are not filled.
    painter.setBrush(painter.pen().color());
    painter.drawEllipse(at, 2.5, 2.5);
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

CLoopFilterPictures::CLoopFilterPictures(QWidget* parent) : QWidget(parent) {
    // The widget never shrinks below the picture, so nothing is clipped.
    setMinimumSize(kPictureWidth, kPictureHeight);
}

QSize CLoopFilterPictures::sizeHint() const {
    return {kPictureWidth, kPictureHeight};
}

void CLoopFilterPictures::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen takes the palette's text colour, so the drawing follows the window's theme.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1.2));

    // The loop: comparison input into the phase detector and charge pump, the filter, the VCO, and the
    // divider back to the detector.
    const QRectF detector(40, 30, 70, 36);
    const QRectF filter(140, 30, 50, 36);
    const QRectF vco(220, 30, 50, 36);
    const QRectF divider(140, 96, 50, 30);
    Block(painter, detector, kPictureDetector);
    Block(painter, filter, kPictureFilter);
    Block(painter, vco, kPictureVco);
    Block(painter, divider, kPictureDivider);
    painter.drawText(QRectF(0, 20, 40, 16), Qt::AlignCenter, QString::fromUtf8(kPictureReference));
    // The comparison input enters the detector at y 42.
    Arrow(painter, QPointF(4, 42), QPointF(detector.left(), 42));
    Arrow(painter, QPointF(detector.right(), 48), QPointF(filter.left(), 48));
    Arrow(painter, QPointF(filter.right(), 48), QPointF(vco.left(), 48));
    Arrow(painter, QPointF(vco.right(), 48), QPointF(310, 48));
    painter.drawText(QRectF(280, 28, 40, 16), Qt::AlignCenter, QString::fromUtf8(kPictureOutput));
    // The feedback path leaves the output line at x 292 and runs down to y 111, the divider's
    // middle.
    painter.drawLine(QPointF(292, 48), QPointF(292, 111));
    Arrow(painter, QPointF(292, 111), QPointF(divider.right(), 111));
    // From the divider's left side it goes to x 75, then up into the detector's bottom at y 66.
    painter.drawLine(QPointF(divider.left(), 111), QPointF(75, 111));
    Arrow(painter, QPointF(75, 111), QPointF(75, detector.bottom()));

    // The filter: the charge pump's current into C1, R2 + C2 and R1 with C3 at the output.
    const double top = 40;
    const double bottom = 128;
    const double x0 = 350;
    painter.drawText(QRectF(x0 - 10, top - 26, 40, 16), Qt::AlignCenter, QString::fromUtf8(kPictureCurrent));
    Arrow(painter, QPointF(x0, top), QPointF(x0 + 40, top));
    // With x0 at 350, the input is at 390, C1 at 420, R2 at 480, and R1 runs from 510 to the
    // output at 580.
    const QPointF input(x0 + 40, top);
    const QPointF c1(x0 + 70, top);
    const QPointF r2(x0 + 130, top);
    const QPointF r1Start(x0 + 160, top);
    const QPointF output(x0 + 230, top);
    // One top rail joins the input to R1's start; C1 and R2 hang from it.
    painter.drawLine(input, r1Start);
    for (const QPointF& node : {c1, r2}) {
        Node(painter, node);
    }
    Capacitor(painter, c1, QPointF(c1.x(), bottom), "C1");
    Ground(painter, QPointF(c1.x(), bottom));
    // R2 runs from the rail down to 90, that is (40 + 128) / 2 + 6, and C2 continues from 90 to
    // the ground at 128.
    Resistor(painter, r2, QPointF(r2.x(), (top + bottom) / 2 + 6), "R2");
    Capacitor(painter, QPointF(r2.x(), (top + bottom) / 2 + 6), QPointF(r2.x(), bottom), "C2");
    Ground(painter, QPointF(r2.x(), bottom));
    // R1 is horizontal, so its body is centred at x 545 with its label above.
    Resistor(painter, r1Start, output, "R1");
    Node(painter, output);
    Capacitor(painter, output, QPointF(output.x(), bottom), "C3");
    Ground(painter, QPointF(output.x(), bottom));
    // The output arrow ends at x 620, under the "to VCO" text.
    Arrow(painter, output, QPointF(output.x() + 40, top));
    painter.drawText(QRectF(output.x() + 2, top - 22, 60, 16), Qt::AlignCenter,
                     QString::fromUtf8(kPictureToVco));
}

// ---- C610Page4 ----

C610Page4::C610Page4(pagekit::ISheetServices& sheet, std::shared_ptr<CDevicePageSet> pages, CPageModel& model,
                     QWidget* parent)
    : CPllPageBase(sheet, std::move(pages), model, parent) {
    auto* inputs = new QGroupBox(QString::fromUtf8(kInputsGroup), this);
    auto* inputGrid = new QGridLayout(inputs);
    int row = 0;
    // Each input row holds a caption, its edit, and then a unit list or a fixed unit label.
    for (const char* name : kFilterInputs) {
        inputGrid->addWidget(new QLabel(QString::fromUtf8(name), inputs), row, 0);
        QLineEdit* edit = BindEdit(name, false);
        edit->setAlignment(Qt::AlignRight);
        // The width fits kLineEditChars zero digits.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(kLineEditChars, QLatin1Char('0'))));
        inputGrid->addWidget(edit, row, 1);
        const std::string unitName = std::string(name) + kUnitSuffix;
        // A "<name> unit" field in the model gets a list; otherwise the field's own edit unit is
        // shown as fixed text.
        if (m_model.FindField(unitName)) {
            inputGrid->addWidget(BindList(unitName), row, 2);
        } else {
            const auto ref = m_model.FindField(name);
            // A missing field gives an empty unit label.
            const std::string unit = ref ? m_model.Description().fields[ref->index].edit.unit : std::string();
            inputGrid->addWidget(new QLabel(Text(unit), inputs), row, 2);
        }
        ++row;
    }
    // The stretch row after the last input keeps the rows packed at the top.
    inputGrid->setRowStretch(row, 1);

    auto* outputs = new QGroupBox(QString::fromUtf8(kOutputsGroup), this);
    auto* outputGrid = new QGridLayout(outputs);
    row = 0;
    for (const char* name : kFilterOutputs) {
        outputGrid->addWidget(new QLabel(QString::fromUtf8(name), outputs), row, 0);
        // Outputs are read-only; their unit labels are bound, so Refresh sets them from the
        // "<name> unit" fields.
        QLineEdit* edit = BindEdit(name, true);
        edit->setAlignment(Qt::AlignRight);
        outputGrid->addWidget(edit, row, 1);
        outputGrid->addWidget(BindLabel(std::string(name) + kUnitSuffix), row, 2);
        ++row;
    }
    // Calculate spans all three columns under the outputs.
    outputGrid->addWidget(BindButton(kCalculateButton, QString::fromUtf8(kCalculateButton)), row, 0, 1, 3);

    auto* groups = new QHBoxLayout;
    groups->addWidget(inputs, 0, Qt::AlignTop);
    groups->addWidget(outputs, 0, Qt::AlignTop);
    groups->addStretch();
    // Refresh fills this label from the "Achieved" field; mouse selection lets the user copy the
    // text.
    m_achieved = BindLabel(kAchievedField);
    m_achieved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new CLoopFilterPictures(this));
    outer->addLayout(groups);
    outer->addWidget(m_achieved);
    outer->addStretch();
    // The first fill of the edits, lists and labels from the model.
    Refresh();
}

QLabel* C610Page4::UnitLabel(const std::string& output) const {
    // Outputs are looked up by name plus kUnitSuffix; an unknown name gives null.
    const auto found = m_labels.find(output + kUnitSuffix);
    return found == m_labels.end() ? nullptr : found->second;
}

// ---- Factory ----

QWidget* MakePllPage(pagekit::ISheetServices& sheet, const std::shared_ptr<CDevicePageSet>& pages,
                     CPageModel& model) {
    // Any other key gives null, so the caller tries its other classes or the generic page.
    const std::string& key = model.Description().key;
    if (key == devices::C610Page1::kKey) {
        return new C610Page1(sheet, pages, model);
    }
    if (key == devices::C610Page3::kKey) {
        return new C610Page3(sheet, pages, model);
    }
    if (key == devices::C610Page4::kKey) {
        return new C610Page4(sheet, pages, model);
    }
    return nullptr;
}

}  // namespace ts8840::devices::ui
