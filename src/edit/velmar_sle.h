// VelmarSle: a single-line edit that shows and edits one value of type "C",
// "N", "D" or "L" through a picture. It keeps its own edit buffer (one
// character per template position), checks every typed character against
// its template position, and converts between the buffer and a value.
//
// The toolkit edit only shows the buffer, the caret and the selection: the
// masked edit installs itself as the edit's message filter and owns the
// text while it has a template. Positions are 1-based: the caret at n
// stands before character n.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "edit/field_spec.h"
#include "toolkit/control.h"
#include "util/value.h"

namespace zaro::edit {

// What the window around the edit may offer; each call says whether the
// owner has the operation.
class VelmarSleOwner {
public:
    virtual ~VelmarSleOwner() = default;
    virtual bool escape() { return false; }                // Esc asked of the dialog
    virtual bool esUltimoSle(int controlId) { return false; }  // Enter or Tab in the edit
    virtual bool isDataBrowser() const { return false; }
};

class VelmarSle {
public:
    // Installs the message filter on `edit`, which must outlive this object.
    explicit VelmarSle(tk::EditControl& edit, VelmarSleOwner* owner = nullptr);
    virtual ~VelmarSle();
    VelmarSle(const VelmarSle&) = delete;
    VelmarSle& operator=(const VelmarSle&) = delete;

    tk::EditControl& edit() { return edit_; }

    // --- Picture and type --------------------------------------------------
    const std::string& picture() const { return picture_; }
    // Function letters set flags for good ("E" also the separators); a date
    // edit gets "@D" and the date template whatever is given. Set the type
    // first. A template longer than kMaxTemplateLength is refused with a
    // beep and leaves the picture empty.
    const std::string& setPicture(std::string_view picture);
    char type() const { return type_; }
    void setType(char type);  // "C", "N", "D" or "L"; others are refused with a beep
    void setFieldSpec(const std::optional<FieldSpec>& spec);
    const std::optional<FieldSpec>& fieldSpec() const { return fieldSpec_; }
    void setConBrowser(bool on) { conBrowser_ = on; }
    bool conBrowser() const { return conBrowser_; }

    const std::string& templ() const { return templ_; }
    const std::string& editBuffer() const { return buffer_; }
    char decSepChar() const { return decSep_; }
    char thouSepChar() const { return thouSep_; }
    bool noDecimalPoint() const { return noDecimalPoint_; }
    bool funcFlag(char letter) const;

    // --- Template queries ---------------------------------------------------
    int iTemplLen() const { return static_cast<int>(templ_.size()); }
    // 0 for dates; template length + 1 for a number template without ".";
    // else the position of the first "." (0 when none).
    int decimalPos() const;
    bool isEditPos(int n) const;
    bool isValidChar(char c, int n, bool ignoreBlank = false) const;
    bool matchesTemplChar(char c, char t, bool ignoreBlank = false) const;
    int nextEditPos(int n) const;  // first edit position from n; n itself when none
    int nextEditPos() const { return nextEditPos(curPos() + 1); }
    int prevEditPos(int n) const;  // last edit position from n down; 0 when none
    int prevEditPos() const { return prevEditPos(curPos() - 1); }
    std::string emptyValue() const;

    // --- Values -------------------------------------------------------------
    const util::Value& value() const { return value_; }
    void setUsualValue(const util::Value& v);  // shows v; nil shows the empty value
    void setValue(const util::Value& v);       // the control's value := v, shown, not modified
    std::string textValue() const;
    const std::string& setTextValue(std::string_view s);
    void update();  // commits the edited text into the value
    // Puts `text` into the buffer and the window as if typed (modified).
    // Refused with a beep unless it is as long as the template.
    bool setEditBuffer(std::string_view text);
    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    bool valueChanged() const { return valueChanged_; }
    void setValueChanged(bool on) { valueChanged_ = on; }
    // The window's read-only style: with it the keys are the window's own,
    // which change nothing.
    void setReadOnly(bool on) { edit_.setReadOnly(on); }
    bool readOnly() const { return edit_.isReadOnly(); }
    // The platform's overwrite setting: 2 overwrite, 1 overwrite unless the
    // Insert key's toggle is on, anything else the window's own overwrite
    // mode, which the Insert key switches.
    void setOverwriteSetting(int setting) { overwriteSetting_ = setting; }
    int overwriteSetting() const { return overwriteSetting_; }

    // --- Editing --------------------------------------------------------------
    // The message filter: the answer consumes the message.
    virtual std::optional<std::int64_t> dispatch(const tk::Message& m);
    bool keyEvent(const tk::Message& m);  // true when consumed
    bool processChar(char c);
    // False, and nothing written, when no edit position at or after n (in
    // the decimal part) takes c.
    bool insertChar(char c, int n);
    void putChar(char c, int n);
    void deleteChar(int n);
    void deleteSelection(int s, int e);
    bool cut();    // false when nothing was selected
    bool paste();  // false when the clipboard holds no text
    // The paste of `text` (from the clipboard, or brought by the mouse):
    // true when the buffer took any of it.
    bool pasteText(std::string_view text);
    void copy();
    void undo();   // back to the buffer before the last editing step (and again)
    void miraPosicion();
    void ponNegativo();
    void invalidAction();  // the warning beep
    void updateEditOwner();
    bool isOverwriteModeEnabled() const;
    int curPos() const;
    void setCurPos(int n);

protected:
    // The base control's handling: what the platform edit does with m.
    std::optional<std::int64_t> baseDispatch(const tk::Message& m);
    void focusChange(bool gained);

private:
    char bufAt(int n) const;
    char tplAt(int n) const;
    void setBufAt(int n, char c);
    int firstDigitSlot() const;
    bool hasTemplateEditing() const { return !templ_.empty() && !edit_.isReadOnly(); }
    // The clipboard's and the Insert key's own keys (Shift+Insert,
    // Shift+Delete, Ctrl+Insert, Insert) and the word deletions of the
    // window (Ctrl+Delete, Ctrl+Backspace), which the mask refuses; true
    // when `key` is one of them.
    bool editingGesture(int key);
    void moveOffLiteral();  // after Delete, Backspace or a cleared selection
    void sign(char c);
    void snapshot();        // the buffer an undo goes back to
    std::string formatted(const util::Value& v) const;
    std::string valueAsText(const util::Value& v) const;

    tk::EditControl& edit_;
    VelmarSleOwner* owner_;
    std::string picture_;
    std::string templ_;
    char type_ = 'C';
    std::string buffer_;
    bool noDecimalPoint_ = true;
    char decSep_;
    char thouSep_;
    std::array<bool, 10> funcFlags_{};
    bool conBrowser_ = false;
    std::optional<FieldSpec> fieldSpec_;
    util::Value value_;
    bool modified_ = false;
    bool valueChanged_ = false;
    int overwriteSetting_ = 0;
    std::string lastTextValue_;
    std::string undoBuffer_;
    int undoCaret_ = 1;
};

}  // namespace zaro::edit
