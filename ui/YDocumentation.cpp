// The documentation page of a window (its controls' help with their pictures, and for the main
// window the description of every control class it uses) and the window screenshot.
#include "ui/YDocumentation.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTranslationTable.h"
#include "core/YUTF8.h"
#include "graphics/YBitmap.h"
#include "io/files/YFileSystem.h"
#include "io/files/YPath.h"
#include "io/streams/YStdFileStream.h"
#include "io/xml/YXMLItem.h"
#include "ui/YApplicationInfo.h"
#include "ui/YCaptionButton.h"
#include "ui/YControl.h"
#include "ui/YControlContent.h"
#include "ui/YDrawerUsingStyle.h"
#include "ui/YHelpDialogs.h"
#include "ui/YHelpText.h"
#include "ui/YWindowSystem.h"
#include "ui/YWindows.h"
#include "ui/YWindowsServices.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// Both overloads ignore case, in step with the HashNoCase that picks the bucket. With a
// case-sensitive compare, two spellings of one class name would share a bucket and still count as
// different classes.
int YCompare(const YDocumentationTypes::Entry& a, const YDocumentationTypes::Entry& b)
{
    return YString::CompareNoCase(a.name, b.name);
}
int YCompare(const YDocumentationTypes::Entry& entry, const YString& name)
{
    return YString::CompareNoCase(entry.name, name);
}

namespace {

constexpr uint8_t kCtrlAltShift = Y_MODIFIER_CTRL | Y_MODIFIER_ALT | Y_MODIFIER_SHIFT;
// Together with the plain base.png this allows 1001 names for one base.
constexpr int kMaxPictureSuffix = 999;
constexpr int kMaxScreenshotNumber = 99;
// Limits each name in a control's name path, not the joined path, which can be longer.
constexpr int kPictureNameLength = 56;
// Large enough for any list of pictures a page can have; a bigger file is not ours.
constexpr int64_t kMaxPictureListSize = 1 << 20;

const char* const kPictureList = ".gendoc-files";
const char* const kPictureStart = "<img src=\"images/";
const char* const kPictureEnd = "\" />";
const char* const kCentredPictureEnd = "\" align=\"center\" />";
// SaveImage returns a bare file name, so the subfolder of the class pictures has to be part of
// this prefix.
const char* const kClassPictureStart = "<img src=\"images/controls/";

// The pictures written by the current page run, so that the next run deletes only those.
class PictureList {
public:
    explicit PictureList(const YString& imagesFolder) : m_folder(imagesFolder) {}

    // Deletes the pictures an earlier run listed; an entry that would lead out of the folder,
    // or that is not a plain file name, is skipped.
    void DeletePrevious()
    {
        const YString path = YPathJoin(m_folder, kPictureList);
        try {
            // On a first run there is no list, and so nothing to delete.
            if (!YFileExists(path))
                return;
            YStdFileStream file(path, Y_FILE_READ);
            const int64_t size = file.GetSize();
            // The upper bound (1048576 bytes) also keeps the int casts below exact.
            if (size <= 0 || size > kMaxPictureListSize)
                return;
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            // After a short read nothing is deleted, because the last name in the buffer could be
            // cut off.
            if (file.Read(bytes.data(), int(size)) != int(size))
                return;
            file.Close();
            YStringList lines;
            YDecodeUTF8(bytes.data(), int(size)).Split(u'\n', lines);
            for (const YString& line : lines)
                if (IsOurs(line)) {
                    const YString picture = YPathJoin(m_folder, line);
                    // A folder that bears a listed name is left alone.
                    if (YFileExists(picture) && !YDirectoryExists(picture))
                        YDeleteFile(picture);
                }
        } catch (const YException&) {
            // A picture that cannot go is overwritten or numbered past.
        }
    }
    // A fresh list; without one the pictures are not recorded (and a later run keeps them).
    void Start()
    {
        // Runs after DeletePrevious, which still needs the old list that is removed here. If the
        // new list cannot be opened, m_file stays closed and Record does nothing.
        const YString path = YPathJoin(m_folder, kPictureList);
        try {
            if (YFileExists(path))
                YDeleteFile(path);
            m_file.Open(path, Y_FILE_WRITE | Y_FILE_CREATE);
        } catch (const YException&) {
        }
    }
    void Record(const YString& picturePath)
    {
        if (!m_file.IsOpen())
            return;
        // The list holds paths relative to the images folder, such as "Main_Ok.png" or
        // "controls/Main_Ok.png", the same form DeletePrevious joins to the folder again.
        const YString relative = YGetRelativePath(picturePath, m_folder);
        if (!IsOurs(relative))
            return;
        m_file.WriteLine(relative);
        // Flushed after each name, so that a run that breaks off still leaves a list of the
        // pictures it wrote.
        m_file.Flush();
    }

private:
    // A name in the folder or in its "controls" subfolder.
    static bool IsOurs(const YString& name)
    {
        YString rest = name;
        // Strips one leading "controls/" (9 characters) if something follows it. "controls/a.png"
        // is tested as "a.png" and accepted; "controls/b/a.png" leaves "b/a.png" and is refused
        // for its slash, as is "../a.png".
        if (rest.FindNoCase("controls/") == 0 && YString("controls/").GetLength() < rest.GetLength())
            rest = rest.Substring(9, rest.GetLength() - 9);
        // The list file itself is refused, so it can be neither recorded nor deleted as a picture.
        if (rest.IsEmpty() || rest == YString(".") || rest == YString("..") ||
            rest == YString(kPictureList))
            return false;
        for (int i = 0; i < rest.GetLength(); ++i)
            if (rest[i] == u'/' || rest[i] == u'\\' || rest[i] < 0x20)
                return false;
        return true;
    }

    YString m_folder;
    // Closed until Start opens it, and then open for the rest of the run.
    YStdFileStream m_file;
};

// The picture list of the page run in progress on this thread, or null.
thread_local PictureList* t_pictures = nullptr;

// Makes a list the current one of this thread for the life of a block, so that SaveImage can
// record pictures without being handed the list. The earlier pointer is put back at the end, which
// lets runs nest. The list must outlive this object.
class PictureRun {
public:
    explicit PictureRun(PictureList& list) : m_previous(t_pictures) { t_pictures = &list; }
    ~PictureRun() { t_pictures = m_previous; }
    PictureRun(const PictureRun&) = delete;
    PictureRun& operator=(const PictureRun&) = delete;

private:
    PictureList* m_previous;
};

// A control's or the application's name as a file name: nothing in it leads elsewhere.
YString SafeDocumentTitle(const YString& name)
{
    YString title;
    for (int i = 0; i < name.GetLength(); ++i) {
        const YChar c = name[i];
        // One character gives one character, so the length stays the same: "a/b" becomes "a_b".
        title.AppendFill(c == u'\\' || c == u'/' || c < 0x20 || c == 0x7F ? YChar(u'_') : c, 1);
    }
    // These names would mean no file or a folder; with the prefix they become "_", "_." and "_..".
    if (title.IsEmpty() || title == YString(".") || title == YString(".."))
        title = YString("_") + title;
    return title;
}

// base.png in folder, else base0.png ... base999.png, the first that does not exist; the last
// one when all do.
YString ChoosePictureName(const YString& folder, const YString& base)
{
    // With Ok.png and Ok0.png present, the result is Ok1.png. If every number is taken, the caller
    // gets base999.png and writes over that file.
    YString name = base + ".png";
    if (!YFileExists(YPathJoin(folder, name)))
        return name;
    for (int i = 0; i <= kMaxPictureSuffix; ++i) {
        name = base + YString::FromInt(i) + ".png";
        if (!YFileExists(YPathJoin(folder, name)))
            return name;
    }
    return name;
}

// Slashes are dropped from the name path, so "a/b" gives "ab", while a backslash is turned into an
// underscore by SafeDocumentTitle.
YString PictureBase(const YControl& control)
{
    YString path = control.GetNamePath(kPictureNameLength);
    path.ReplaceChar(u'/', YString());
    return SafeDocumentTitle(path);
}

// Outside a page run there is no current list; the picture is then not recorded and no later run
// deletes it.
void RecordPicture(const YString& path)
{
    if (t_pictures)
        t_pictures->Record(path);
}

YSize ShownSize(const YControl& control)
{
    const YSize collapsed = control.GetCollapsedSize();
    // One side that is not zero is enough for the collapsed size to count; a collapsed control
    // whose collapsed size is 0 by 0 is shown at its full size.
    if (control.GetFlag(YControlFlag::Collapsed) && (collapsed.width != 0 || collapsed.height != 0))
        return collapsed;
    return control.GetSize();
}

// The text between the first "<name>" and the first "</name>" after it; empty without one.
YString ExtractTitle(const YString& text, bool& found)
{
    // Tells a text without the tag from one whose title is empty, a difference the caption buttons
    // in WriteDocumentation depend on.
    found = false;
    const int start = text.FindNoCase("<name>");
    if (start < 0)
        return YString();
    found = true;
    // Skips the 6 characters of "<name>". In "<name>Save</name>" from is 6 and end is 10, which
    // gives the 4 characters "Save". A missing end tag gives a negative end, and so an empty
    // title.
    const int from = start + 6;
    const int end = text.FindNoCase("</name>");
    if (end < from)
        return YString();
    return text.Substring(from, end - from);
}

// Replaces each "<img icon" ... ">" tag by what make gives (called once per tag).
template <class Make> void ReplaceImageTags(YString& text, Make make)
{
    // In "a<img icon=3>b" the tag starts at 1 and ends at 12, so 12 characters go; with "the" put
    // in, the text is "atheb" and the search goes on at 4. Going on behind the replacement means
    // it is never searched itself. A tag without ">" is taken to reach the end of the text.
    int at = 0;
    while ((at = text.FindNoCase("<img icon", at)) >= 0) {
        const int end = text.Find(u'>', at);
        const int count = end < 0 ? text.GetLength() - at : end - at + 1;
        const YString replacement = make();
        text.Delete(at, count);
        text.Insert(at, replacement);
        at += replacement.GetLength();
    }
}

YString ApplicationName()
{
    if (YWindows* windows = YGetWindows())
        if (YApplicationInfo* application = windows->GetApplication())
            return application->GetModuleName();
    return YString();
}

bool CtrlAltShiftHeld()
{
    // Stays 0 without a window system, so the keys then count as not held.
    uint8_t modifiers = 0;
    if (YWindows* windows = YGetWindows())
        if (YWindowSystem* system = windows->GetWindowSystem())
            system->GetModifierState(modifiers);
    // Compares with the whole mask: all three keys are needed, and other modifiers held with them
    // do not matter.
    return (modifiers & kCtrlAltShift) == kCtrlAltShift;
}

// Without a window system the image is left as it came in; for an empty one SaveImage then makes
// no picture.
void CaptureWindow(YControl* window, YBitmap& image)
{
    if (YWindows* windows = YGetWindows())
        if (YWindowSystem* system = windows->GetWindowSystem())
            system->CaptureWindowImage(window, image);
}

YString IncludeFolder(const YString& pagePath)
{
    // A variable that is set but empty counts as not set.
    if (const char* folder = std::getenv("Y_GENDOC_DIR"); folder && *folder)
        return YString::FromBytes(folder);
    return YGetDirectoryPart(pagePath);
}

void WriteEmptyLines(YStream& stream, int count)
{
    for (int i = 0; i < count; ++i)
        stream.WriteLine(YString());
}

} // namespace

// ---- the type table ----

bool YDocumentationTypes::Contains(const YString& name) const
{
    return bool(m_table.Find(name.HashNoCase(), name));
}

// Does not look for an entry of the same name itself; WriteDocumentation asks Contains first,
// which keeps one section for each class.
void YDocumentationTypes::Add(const YString& name, const YString& html)
{
    m_table.Insert(name.HashNoCase(), Entry{name, html});
}

void YDocumentationTypes::Write(YStream& stream) const
{
    // The order is by bucket and then by name, so the sections on the page are not alphabetical as
    // a whole.
    for (int bucket = 0; bucket < m_table.kBuckets; ++bucket)
        for (const Entry& entry : m_table.GetBucket(bucket)) {
            stream.WriteLine(entry.html);
            WriteEmptyLines(stream, 2);
        }
}

// ---- the control's part ----

YString YControl::GetNamePath(int maxLength) const
{
    YString path;
    // Walks from the control to its outermost parent and puts each name in front, skipping unnamed
    // controls: a button "Ok" in an unnamed panel of window "Main" gives "Main_Ok".
    for (const YControl* control = this; control; control = control->GetParent()) {
        YString name = control->GetName();
        if (name.IsEmpty())
            continue;
        // A negative maxLength means no limit.
        if (maxLength >= 0 && name.GetLength() > maxLength)
            name = name.Substring(0, maxLength);
        path = path.IsEmpty() ? name : name + "_" + path;
    }
    return path;
}

// Cuts the control's rectangle out of the picture already taken of the window, saves it as a PNG
// and returns the bare file name. The result is empty when there is nothing to show.
YString YControl::SaveImage(const YBitmap& windowImage, const YString& folder)
{
    if (windowImage.GetWidth() <= 0 || windowImage.GetHeight() <= 0)
        return YString();
    const YSize size = ShownSize(*this);
    // A control without area has nothing to show, as a window never painted.
    if (size.width <= 0 || size.height <= 0)
        return YString();
    YBitmap picture;
    picture.Create(size, false);
    const YPoint origin = GetOrigin();
    // The target corners are inclusive, hence the - 1: a width of 80 fills columns 0 to 79.
    picture.BitBltScaledAlpha(0, 0, size.width - 1, size.height - 1, windowImage, origin.x,
                              origin.y, 255);
    const YString name = ChoosePictureName(folder, PictureBase(*this));
    const YString path = YPathJoin(folder, name);
    picture.SavePNGFile(path);
    // Comes after saving, so a picture whose saving throws is not listed.
    RecordPicture(path);
    return name;
}

// Paints the button's content afresh with a drawer of this control's style, where SaveImage cuts
// from the window picture.
YString YControl::SaveCaptionButtonImage(YCaptionButton& button, const YString& folder)
{
    const YContentDataRef content = button.GetContent();
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(this, GetStyle());
    int32_t width = 0, height = 0;
    YBitmap picture;
    if (!content.IsNull()) {
        // The same drawer measures first, while it has no target, and paints once the bitmap has
        // been created at the measured size.
        content->GetSize(content, drawer, width, height);
        picture.Create({std::max(width, 0), std::max(height, 0)}, false);
        drawer.SetTarget(&picture);
        content->Paint(content, drawer, {0, 0, width - 1, height - 1});
        // The picture is declared after the drawer and so destroyed before it; the drawer must not
        // keep a pointer to it.
        drawer.SetTarget(nullptr);
    }
    // A button without a face has no picture, as a window never painted; the page goes on.
    if (picture.IsEmpty())
        return YString();
    const YString name = ChoosePictureName(
        folder, PictureBase(*this) + "_" + SafeDocumentTitle(button.GetStateKey()));
    const YString path = YPathJoin(folder, name);
    picture.SavePNGFile(path);
    RecordPicture(path);
    return name;
}

// Writes the control's own section, then one for each caption button with help, then notes its
// class for the specification, and last descends into the children. A control without the
// HelpOption2 flag ends the descent, so its children are left out too.
void YControl::WriteDocumentation(YStream& stream, const YBitmap& windowImage,
                                  const YString& folder, YDocumentationTypes& types)
{
    if (!GetFlag(YControlFlag::HelpOption2))
        return;
    YXMLItem item;
    // Fills the item this method reads from: the attributes info, controlname and control, and the
    // controlitem children.
    WriteHelp(item);
    YString info = item.GetAttribute("info", YString());
    const YControlType type = GetControlType();
    const bool grouping =
        type == YControlType::Window || type == YControlType::Panel || type == YControlType::Control;

    // Declared outside the block because the caption buttons below fall back on it.
    YString title;
    if (!info.IsEmpty() || grouping) {
        bool found = false;
        // The title is taken from the raw help text, before info is turned into HTML.
        title = ExtractTitle(info, found);
        if (title.IsEmpty() && type == YControlType::Window)
            title = GetName();
        YHelpMarkupToHTML(info);
        // An icon tag in the title becomes a picture of this control, while in the running text it
        // becomes a word: "Press <img icon> button" reads "Press the button".
        ReplaceImageTags(title, [&] {
            return YString(kPictureStart) + SaveImage(windowImage, folder) + kPictureEnd;
        });
        ReplaceImageTags(info, [] { return YString("the"); });

        const YSize size = ShownSize(*this);
        YString out("\n\n");
        // A control that groups others gets a large heading and a centred picture if its longer
        // side is at least 8: 100 by 4 qualifies, 7 by 7 does not. The rest get a small heading
        // without this picture.
        if ((grouping || GetFlag(YControlFlag::Container)) &&
            std::max(size.width, size.height) >= 8) {
            const char* heading = type == YControlType::Window ? "h1" : "h2";
            out.Append(YString("<") + heading + ">" + title + "</" + heading + ">\n");
            out.Append(YString(kPictureStart) + SaveImage(windowImage, folder) +
                       kCentredPictureEnd + "\n");
        } else {
            out.Append(YString("<h3>") + title + "</h3>");
        }
        if (!info.IsEmpty())
            out.Append(YString("\n<p>\n") + info + "\n</p>");
        stream.WriteString(out);
    }

    for (YCaptionButton* button : GetCaptionButtons()) {
        YString help = button->GetHelp();
        if (help.IsEmpty())
            continue;
        bool found = false;
        const YString named = ExtractTitle(help, found);
        // The new title also stays for the buttons after this one: a button without a <name> tag
        // takes the last title set, at first the control's own. An empty <name></name> clears it,
        // and this button is skipped.
        if (found)
            title = named;
        if (title.IsEmpty())
            continue;
        YHelpMarkupToHTML(help);
        // Works on a copy, so that the icon tags stay in title and a later button that reuses it
        // gets its own picture.
        YString buttonTitle = title;
        ReplaceImageTags(buttonTitle, [&] {
            return YString(kPictureStart) + SaveCaptionButtonImage(*button, folder) + kPictureEnd;
        });
        ReplaceImageTags(help, [] { return YString("the"); });
        stream.WriteString(YString("\n<h3>") + buttonTitle + "</h3>\n\n<p>\n" + help + "\n</p>");
    }

    const YString className = item.GetAttribute("controlname", YString());
    YControl* top = GetTopWindow();
    // Class sections are collected just for a window without an owner, and once for each class;
    // the first control met provides the picture.
    if (top && !top->GetOwner() && !className.IsEmpty() && !types.Contains(className)) {
        const YString controls = YPathJoin(folder, "controls");
        // The folder has to exist before SaveImage writes into it.
        YCreatePath(controls);
        YString spec = YString("<h2>") + className + "</h2>\n\n" + kClassPictureStart +
                       SaveImage(windowImage, controls) + kCentredPictureEnd +
                       "\n\n<div class=\"controltypeinfo\">" +
                       item.GetAttribute("control", YString()) + "</div>\n\n<ul>";
        for (YXMLItem* child : item.GetChildren())
            if (child->GetName() == YString("controlitem"))
                spec.Append(YString("<li>") + child->GetText() + "</li>\n");
        spec.Append("</ul>");
        // Converts the whole section at once, so the control text and the list entries may use
        // help markup as well.
        YHelpMarkupToHTML(spec);
        types.Add(className, spec);
    }

    const YList<YControl*> children = GetChildren();
    for (YControl* child : children)
        if (child->GetFlag(YControlFlag::Visible) &&
            !child->GetFlag(YControlFlag::FollowsParentEnable))
            child->WriteDocumentation(stream, windowImage, folder, types);
}

// Saves a picture of the top window to the user's documents folder under the application's name
// and the first free two-digit number. An error is held back until the cursor is restored.
void YControl::SaveWindowScreenshot()
{
    YWindows* windows = YGetWindows();
    if (windows) {
        windows->SetCursorOverride(1);
        windows->RefreshForegroundCursor();
    }
    // The cursor comes back before an error is shown.
    std::optional<YString> failure;
    try {
        YBitmap image;
        CaptureWindow(GetTopWindow(), image);
        YString name = ApplicationName();
        name.ReplaceNoCase("Korvanta ", YString());
        // Without an application name this gives "_", so the first file is "_00.png".
        name = SafeDocumentTitle(name);
        const YString folder = YGetSystemPath(Y_PATH_USERDOCUMENTS);
        YCreatePath(folder);
        YString path;
        // Tries 00 to 99 and stops at the first free name, such as "Editor07.png" when 00 to 06
        // exist. If all hundred are taken, path is left at number 99 and that file is written
        // again.
        for (int i = 0; i <= kMaxScreenshotNumber; ++i) {
            path = YPathJoin(folder, name + YString::FromInt(i, 10, 2) + ".png");
            if (!YFileExists(path))
                break;
        }
        image.SavePNGFile(path);
    } catch (const YException& error) {
        failure = error.message;
    }
    if (windows)
        windows->ClearCursorOverride();
    if (failure)
        if (YHelpDialogs* dialogs = YGetHelpDialogs())
            dialogs->ShowError(*failure, this);
}

// ---- the page ----

void YIncludeFile(const YString& path, YStream& stream)
{
    // Makes every include file of the page optional.
    if (!YFileExists(path))
        return;
    YStdFileStream file(path, Y_FILE_READ);
    file.CopyTo(stream);
}

void YGenerateDocumentation(YControl* window, const YString& pagePath)
{
    if (!window)
        return;
    try {
        // Opened before anything is deleted: if the page cannot be created, the pictures of the
        // earlier run stay.
        YStdFileStream page(pagePath, Y_FILE_WRITE | Y_FILE_CREATE);
        const YString images = YPathJoin(YGetDirectoryPart(pagePath), "images");
        PictureList pictures(images);
        pictures.DeletePrevious();
        try {
            YCreatePath(images);
        } catch (const YException&) {
            // The first picture then reports the folder.
        }
        pictures.Start();
        // Declared after pictures and so destroyed first, which takes the list off the thread
        // while it still exists.
        PictureRun run(pictures);

        YControl* top = window->GetTopWindow();
        YBitmap image;
        // Taken once for the whole page; the control pictures are cut from this one image, so it
        // has to come before WriteDocumentation.
        CaptureWindow(top, image);

        page.WriteLine("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        // The page is written in UTF-8, so the declaration says so.
        page.WriteLine("<?xml version=\"1.0\" encoding=\"utf-8\"?><html "
                       "xmlns=\"http://www.w3.org/1999/xhtml\">");
        page.WriteLine("<head>");
        page.WriteLine(YString("<title>") + ApplicationName() + "</title>");
        page.WriteLine("<link rel=\"stylesheet\" href=\"styles.css\" type=\"text/css\" />");
        page.WriteLine("</head>");
        page.WriteLine("<body>");

        const YString includes = IncludeFolder(pagePath);
        YIncludeFile(YPathJoin(includes, "GENDOC_INTRO.txt"), page);
        YDocumentationTypes types;
        window->WriteDocumentation(page, image, images, types);
        for (int i = 1; i <= 9; ++i)
            YIncludeFile(
                YPathJoin(includes, YFormatter("GENDOC_{0}.txt").Arg(YString::FromInt(i)).GetText()),
                page);

        // The same condition under which WriteDocumentation collects classes; for an owned window
        // the table is empty and the chapter is left out.
        if (!top->GetOwner()) {
            WriteEmptyLines(page, 4);
            page.WriteLine("<br /><h1>Control specification</h1><br />");
            WriteEmptyLines(page, 1);
            page.WriteLine(YTranslate(
                "<p>Here we will discuss the general properties of all application controls. As a "
                "most important rule you should note, that you can always use any question mark "
                "button or F1 key with mouse cursor at a specified control to get detailed "
                "information about what it does and how to use it. If the F1 key does not work, it "
                "is possible that some other application is using it, so please try holding Ctrl, "
                "Alt, Shift or any combination.</p>"));
            types.Write(page);
        }

        YIncludeFile(YPathJoin(includes, "GENDOC_OUTRO.txt"), page);
        page.WriteLine("</body>");
        // Closed inside the try, so that an exception from closing reaches the error box.
        page.Close();
    } catch (const YException& error) {
        if (YHelpDialogs* dialogs = YGetHelpDialogs())
            dialogs->ShowError(error.message, window);
    }
}

void YOnHelpButton(YControl* window)
{
    if (!window)
        return;
    // The plain click ends here with context help; the rest is for the three keys.
    if (!CtrlAltShiftHeld()) {
        window->ShowHelp(1, window);
        return;
    }
    YHelpDialogs* dialogs = YGetHelpDialogs();
    if (!dialogs)
        return;
    YFileFilterList filters;
    filters.Add(new YFileFilter("HTM files", "htm"));
    const YString documents = YGetSystemPath(Y_PATH_USERDOCUMENTS);
    try {
        YCreatePath(documents);
    } catch (const YException&) {
        // The dialog reports a folder it cannot open.
    }
    YString path;
    // Without a chosen path no page is written.
    if (dialogs->AskSavePath(window, "generatedocumentation", "Generate documentation", filters,
                             documents, path))
        YGenerateDocumentation(window, path);
}

void YCheckScreenshotKeys(YControl* window)
{
    if (window && CtrlAltShiftHeld())
        window->SaveWindowScreenshot();
}
