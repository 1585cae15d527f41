// Building menus and menu bars from their layout files.

#include <set>

#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_menu.h"

namespace {

// Recursive builder used for one load. A method that returns false or null has filled `error`
// first, and whatever was half built has been released, so callers only pass the failure up.
struct MenuBuilder {
  const char* resourcePath;
  std::vector<std::string> openFiles;  // the include chain, to refuse cycles
  CUI_LayoutError error;

  // The numbers taken so far in one file, by menus and items alike. An included file starts with a
  // fresh scope, so it may reuse numbers of the file that includes it.
  struct FileScope {
    std::set<long> ids;
  };

  // Returns false in every case, so that a caller can record the error and leave in one statement.
  bool fail(const std::string& file, const CUI_XmlElement& e, std::string message) {
    error = CUI_LayoutError{file, e.line, std::move(message)};
    return false;
  }

  // When the attribute cannot be read, `bad` tells a malformed number from an absent one. The
  // insert both tests for a duplicate and reserves the number.
  bool requireID(const std::string& file, const CUI_XmlElement& e, FileScope& scope, long& id) {
    bool bad = false;
    if (!uilNumberAttribute(e, "id", id, bad))
      return fail(file, e, bad ? "the id of <" + e.name + "> is not a number" : "<" + e.name + "> has no id");
    if (id <= 0) return fail(file, e, "the id of <" + e.name + "> must be positive");
    if (!scope.ids.insert(id).second) return fail(file, e, "the id " + std::to_string(id) + " is used twice");
    return true;
  }

  // Splits at plus signs, commas and spaces, ignoring case. "Ctrl+Shift" yields "ctrl" (1) and
  // "shift" (2), so 3. Empty words are skipped, which allows "ctrl, shift"; an unknown word sets
  // `bad` and the scan goes on.
  static long parseModifiers(const std::string& text, bool& bad) {
    long mods = 0;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find_first_of("+, ", start);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(start, end - start);
      // The cast to unsigned char is required: tolower is undefined for negative values, which
      // bytes of non-ASCII text can be.
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (word == "ctrl" || word == "control") mods |= kUI_ModControl;
      else if (word == "shift") mods |= kUI_ModShift;
      else if (word == "alt") mods |= kUI_ModAlt;
      else if (!word.empty()) bad = true;
      start = end + 1;
    }
    return mods;
  }

  // Fills `menu` with the children of `e`.
  bool fillMenu(const std::string& file, const CUI_XmlElement& e, CUI_Menu* menu, FileScope& scope) {
    for (const auto& child : e.children) {
      const CUI_XmlElement& c = *child;
      if (c.name == "item") {
        long id = 0;
        if (!requireID(file, c, scope, id)) return false;
        const std::string* title = c.Attribute("title");
        if (!title || title->empty()) return fail(file, c, "item " + std::to_string(id) + " has no title");
        auto* item = new CUI_MenuItem;
        item->initialize(id, CXString::fromUTF8(*title));
        // Stays the id when the attribute is absent; `bad` is set only for one that is present but
        // not a number.
        long command = id;
        bool bad = false;
        if (uilNumberAttribute(c, "command", command, bad)) item->setCommand(command);
        if (bad) {
          // The item is not in the menu yet, so this drops its only reference and deletes it.
          item->Release();
          return fail(file, c, "the command of item " + std::to_string(id) + " is not a number");
        }
        if (const std::string* key = c.Attribute("key")) {
          const std::string* modText = c.Attribute("modifiers");
          // No modifiers attribute means Ctrl, whereas an empty one parses to 0, a key without
          // modifiers.
          const long mods = modText ? parseModifiers(*modText, bad) : kUI_ModControl;
          if (key->size() != 1 || !std::isalnum(static_cast<unsigned char>((*key)[0])) || bad) {
            item->Release();
            return fail(file, c, "the shortcut of item " + std::to_string(id) + " is not a letter or digit with ctrl, shift or alt");
          }
          item->setCmdModifier((*key)[0], mods);
        }
        if (const std::string* action = c.Attribute("action")) item->setActionCommand(CXString::fromUTF8(*action));
        // Only "0" and "false" disable; other values enable. This is just a starting state, since
        // updateItemStates replaces it for items without m_ownState.
        if (const std::string* enabled = c.Attribute("enabled")) item->setEnabled(*enabled != "0" && *enabled != "false");
        menu->addMenuItem(-1, item);
        // Gives up the creator's reference and leaves the menu as sole owner.
        item->Release();
      } else if (c.name == "separator") {
        menu->addSeparator(-1);
      } else if (c.name == "menu") {
        CUI_Menu* sub = buildMenu(file, c, scope);
        if (!sub) return false;
        // The item that opens the sub-menu takes the menu's own number, so getMenuItemByID finds
        // it by the id in the layout.
        menu->addSubMenu(-1, sub->getID(), sub);
        sub->Release();
      } else if (c.name == "include") {
        const std::string* name = c.Attribute("file");
        if (!name || name->empty()) return fail(file, c, "<include> names no file");
        // The current element and file go along so that a missing or cyclic include is reported
        // where it was written.
        CUI_Menu* sub = loadMenuFile(*name, &c, file);
        if (!sub) return false;
        menu->addSubMenu(-1, sub->getID(), sub);
        sub->Release();
      } else {
        return fail(file, c, "unknown item kind <" + c.name + ">");
      }
    }
    return true;
  }

  // Returns a menu with one reference that belongs to the caller. A missing title is accepted
  // here, unlike for items.
  CUI_Menu* buildMenu(const std::string& file, const CUI_XmlElement& e, FileScope& scope) {
    long id = 0;
    if (!requireID(file, e, scope, id)) return nullptr;
    const std::string* title = e.Attribute("title");
    auto* menu = new CUI_Menu;
    menu->initialize(id, title ? CXString::fromUTF8(*title) : CXString());
    if (!fillMenu(file, e, menu, scope)) {
      // Deletes the menu, whose destructor releases the items and sub-menus already added.
      menu->Release();
      return nullptr;
    }
    return menu;
  }

  bool openDocument(const std::string& name, const CUI_XmlElement* from, const std::string& fromFile, CUI_XmlDocument& doc) {
    const std::string path = uilFindLayoutFile(name, resourcePath);
    if (path.empty()) {
      error = from ? CUI_LayoutError{fromFile, from->line, "the included layout \"" + name + "\" does not exist"}
                   : CUI_LayoutError{name, 0, "no layout of this name"};
      return false;
    }
    for (const std::string& open : openFiles)
      if (open == path) {
        error = CUI_LayoutError{fromFile, from ? from->line : 0, "the layout \"" + name + "\" includes itself"};
        return false;
      }
    if (!uilLoadLayout(name, resourcePath, doc, error)) return false;
    return true;
  }

  CUI_Menu* menuFromDocument(const CUI_XmlDocument& doc) {
    if (doc.root->name != "menu") {
      error = CUI_LayoutError{doc.fileName, doc.root->line, "a menu layout starts with <menu>, not <" + doc.root->name + ">"};
      return nullptr;
    }
    FileScope scope;
    // The name stays on the chain only while its menu is built. The same layout can therefore be
    // included twice side by side, but not inside itself. The pop also runs when buildMenu fails.
    openFiles.push_back(doc.fileName);
    CUI_Menu* menu = buildMenu(doc.fileName, *doc.root, scope);
    openFiles.pop_back();
    return menu;
  }

  CUI_Menu* loadMenuFile(const std::string& name, const CUI_XmlElement* from, const std::string& fromFile) {
    CUI_XmlDocument doc;
    if (!openDocument(name, from, fromFile, doc)) return nullptr;
    return menuFromDocument(doc);
  }

  CUI_MenuBar* barFromDocument(const CUI_XmlDocument& doc) {
    if (doc.root->name != "menubar") {
      error = CUI_LayoutError{doc.fileName, doc.root->line, "a menu bar layout starts with <menubar>, not <" + doc.root->name + ">"};
      return nullptr;
    }
    // One scope for the whole bar file, so two of its menus cannot share an id.
    FileScope scope;
    openFiles.push_back(doc.fileName);
    auto* bar = new CUI_MenuBar;
    for (const auto& child : doc.root->children) {
      // Each failing branch below sets `error` and leaves this null, so a single test after them
      // handles the cleanup.
      CUI_Menu* menu = nullptr;
      if (child->name == "menu") {
        menu = buildMenu(doc.fileName, *child, scope);
      } else if (child->name == "include") {
        const std::string* name = child->Attribute("file");
        if (!name || name->empty()) {
          error = CUI_LayoutError{doc.fileName, child->line, "<include> names no file"};
        } else {
          menu = loadMenuFile(*name, child.get(), doc.fileName);
        }
      } else {
        error = CUI_LayoutError{doc.fileName, child->line, "unknown item kind <" + child->name + "> in a menu bar"};
      }
      if (!menu) {
        // Takes the menus added so far with it: one bad child means no bar at all.
        bar->Release();
        openFiles.pop_back();
        return nullptr;
      }
      // Also registers the menu's shortcuts, in document order, so a later menu wins a shared key.
      bar->addMenu(-1, menu);
      menu->Release();
    }
    openFiles.pop_back();
    return bar;
  }
};

// Called only by the public loaders, never by the nested includes, so a failure deep in the chain
// is reported once. The builder comes by reference, so its error is read after loading has ended.
template <class T>
T* reportIfNull(T* result, const MenuBuilder& builder) {
  if (!result) uilReportLayoutError(builder.error);
  return result;
}

}  // namespace

CUI_Menu* loadMenuFromXML(const char* name, const char* resourcePath) {
  MenuBuilder builder{resourcePath, {}, {}};
  // A null name is replaced because a std::string must not be built from a null pointer. The
  // caller owns the one reference of the returned menu.
  return reportIfNull(builder.loadMenuFile(name ? name : "", nullptr, {}), builder);
}

CUI_MenuBar* loadMenuBarFromXML(const char* name, const char* resourcePath) {
  MenuBuilder builder{resourcePath, {}, {}};
  CUI_XmlDocument doc;
  // Opens the document directly, since loadMenuFile would insist on a <menu> root.
  if (!builder.openDocument(name ? name : "", nullptr, {}, doc)) return reportIfNull<CUI_MenuBar>(nullptr, builder);
  return reportIfNull(builder.barFromDocument(doc), builder);
}

// Only the outer text comes from memory; includes are still looked up through `resourcePath`.
// `fileName` becomes the first name on the include chain.
CUI_Menu* parseMenuFromXML(std::string_view text, const std::string& fileName, const char* resourcePath) {
  MenuBuilder builder{resourcePath, {}, {}};
  CUI_XmlDocument doc;
  if (!uilParseLayout(text, fileName, doc, builder.error)) return reportIfNull<CUI_Menu>(nullptr, builder);
  return reportIfNull(builder.menuFromDocument(doc), builder);
}

CUI_MenuBar* parseMenuBarFromXML(std::string_view text, const std::string& fileName, const char* resourcePath) {
  MenuBuilder builder{resourcePath, {}, {}};
  CUI_XmlDocument doc;
  // The parser writes straight into the builder's error, so a syntax error is reported the same
  // way as a layout error.
  if (!uilParseLayout(text, fileName, doc, builder.error)) return reportIfNull<CUI_MenuBar>(nullptr, builder);
  return reportIfNull(builder.barFromDocument(doc), builder);
}
