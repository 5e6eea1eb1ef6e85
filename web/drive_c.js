// SPDX-License-Identifier: GPL-2.0-or-later
// Drive C: kept in the browser. One tab at a time owns it (a Web Lock); that tab writes each
// change the program makes to IndexedDB as the program makes it, path by path, so another tab
// never writes an older or emptier C: over it.
"use strict";

(() => {
  // The page's catalogue, when the page has one (page_text.js comes first).
  const tr = (msgid) => (globalThis.QuorvexText ? globalThis.QuorvexText.tr(msgid) : msgid);
  const kLockName = "quorvex-setup drive C:";
  const kChannelName = "quorvex-setup drive C:";
  // The database, store and records of emscripten's IDBFS, named after the mount point, so a C:
  // kept by an earlier version of the page is still read.
  const kDatabaseVersion = 21;
  const kStoreName = "FILE_DATA";
  // A file still open is written this long after its last write; a closed one at once.
  const kOpenFileDelayMs = 1000;
  const kCreateOrTruncate = 64 | 512; // O_CREAT | O_TRUNC

  function done(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }
  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error(tr("the write was aborted")));
    });
  }

  function openDatabase(name) {
    const request = indexedDB.open(name, kDatabaseVersion);
    request.onupgradeneeded = () => {
      const db = request.result;
      const store = db.objectStoreNames.contains(kStoreName)
        ? request.transaction.objectStore(kStoreName) : db.createObjectStore(kStoreName);
      if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", { unique: false });
    };
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error(tr("another tab keeps the database open")));
    });
  }

  // path (and with deep everything under it) as records: [key, record] as IDBFS writes them.
  function records(FS, path, deep, out) {
    const st = FS.stat(path);
    if (FS.isDir(st.mode)) {
      out.push([path, { timestamp: st.mtime, mode: st.mode }]);
      if (!deep) return out;
      for (const name of FS.readdir(path))
        if (name !== "." && name !== "..") records(FS, path + "/" + name, true, out);
    } else if (FS.isFile(st.mode)) {
      out.push([path, { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) }]);
    }
    return out;
  }

  function normalise(path) {
    const parts = [];
    for (const part of path.split("/")) {
      if (part === "" || part === ".") continue;
      if (part === "..") parts.pop();
      else parts.push(part);
    }
    return "/" + parts.join("/");
  }

  // C: of one run: its files in the program's file system under mount, and the database.
  class DriveStore {
    constructor(FS, mount, db) {
      this.FS = FS;
      this.mount = mount;
      this.db = db;
      this.pending = new Map(); // paths whose state is to be written -> with all below them
      this.timers = new Map(); // open files written lately: path -> timer
      this.dirty = new Set(); // files written since they were opened
      this.idle = Promise.resolve();
      this.working = false;
      this.quiet = false;
      this.writes = 0; // transactions written, for the tests
      this.onError = () => {};
    }

    // Opens the database and lays its files under mount.
    static async load(FS, mount) {
      const db = await openDatabase(mount);
      const store = new DriveStore(FS, mount, db);
      const tx = db.transaction([kStoreName], "readonly");
      const [keys, values] = await Promise.all([
        done(tx.objectStore(kStoreName).getAllKeys()), done(tx.objectStore(kStoreName).getAll())]);
      const entries = keys.map((k, i) => [k, values[i]])
        .filter(([k]) => typeof k === "string" && k.startsWith(mount + "/"))
        .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
      const stamp = (v) => (v.timestamp instanceof Date ? v.timestamp.getTime() : Number(v.timestamp) || 0);
      store.quiet = true;
      try {
        if (!FS.analyzePath(mount).exists) FS.mkdirTree(mount);
        for (const [key, v] of entries) {
          if (FS.isDir(v.mode)) {
            FS.mkdirTree(key);
          } else if (v.contents) {
            FS.mkdirTree(key.slice(0, key.lastIndexOf("/")));
            FS.writeFile(key, v.contents);
            FS.chmod(key, v.mode);
            FS.utime(key, stamp(v), stamp(v));
          }
        }
        // Folders last: laying their files in changed their times.
        for (const [key, v] of entries.reverse()) if (FS.isDir(v.mode)) FS.utime(key, stamp(v), stamp(v));
      } finally {
        store.quiet = false;
      }
      store.watch();
      return store;
    }

    inside(path) {
      return typeof path === "string" && (path === this.mount || path.startsWith(this.mount + "/"));
    }
    full(path) {
      if (typeof path !== "string") return this.FS.getPath(path); // a node
      return normalise(path.startsWith("/") ? path : this.FS.cwd() + "/" + path);
    }

    // The program's changes pass through these operations of the file system.
    watch() {
      const FS = this.FS, store = this;
      // deep: what lies below the path changed too (a folder moved, removed or replaced).
      const after = (name, deep, paths) => {
        const original = FS[name];
        FS[name] = function (...args) {
          const touched = store.quiet ? [] : paths(args).map((p) => store.full(p)).filter((p) => store.inside(p));
          const result = original.apply(this, args);
          for (const p of touched) store.touch(p, deep);
          return result;
        };
      };
      after("mkdir", false, ([path]) => [path]);
      after("rmdir", true, ([path]) => [path]);
      after("unlink", true, ([path]) => [path]);
      after("rename", true, ([from, to]) => [from, to]);
      after("truncate", false, ([path]) => [path]);
      after("utime", false, ([path]) => [path]);
      after("chmod", false, ([path]) => [path]);
      const open = FS.open, write = FS.write, close = FS.close;
      FS.open = function (path, flags, ...rest) {
        const stream = open.call(this, path, flags, ...rest);
        const bits = typeof flags === "string" ? FS.modeStringToFlags(flags) : flags;
        if (!store.quiet && (bits & kCreateOrTruncate) && store.inside(stream.path)) store.touch(stream.path);
        return stream;
      };
      FS.write = function (stream, ...rest) {
        const n = write.call(this, stream, ...rest);
        if (!store.quiet && store.inside(stream.path)) store.written(stream.path);
        return n;
      };
      FS.close = function (stream) {
        const path = stream.path;
        close.call(this, stream);
        if (store.dirty.has(path)) store.touch(path);
      };
    }

    written(path) {
      this.dirty.add(path);
      clearTimeout(this.timers.get(path));
      this.timers.set(path, setTimeout(() => this.touch(path), kOpenFileDelayMs));
    }

    // path's present state (a file, a folder, with deep all below it; or nothing) is to be written.
    touch(path, deep = false) {
      clearTimeout(this.timers.get(path));
      this.timers.delete(path);
      this.dirty.delete(path);
      if (path === this.mount) return; // C: itself is no record
      this.pending.set(path, deep || this.pending.get(path) === true);
      if (!this.working) {
        this.working = true;
        this.idle = this.work();
      }
    }

    async work() {
      try {
        while (this.pending.size) {
          const paths = [...this.pending.entries()];
          this.pending.clear();
          // One transaction for what changed meanwhile: what was under each path goes, what is
          // there now is put, so the records follow the file system whatever the order of events.
          const tx = this.db.transaction([kStoreName], "readwrite");
          const store = tx.objectStore(kStoreName);
          for (const [path, deep] of paths) {
            store.delete(path);
            if (deep) store.delete(IDBKeyRange.bound(path + "/", path + "/\uffff"));
            if (this.FS.analyzePath(path).exists)
              for (const [key, record] of records(this.FS, path, deep, [])) store.put(record, key);
          }
          await finished(tx);
          ++this.writes;
        }
      } catch (e) {
        this.onError(e);
      } finally {
        this.working = false;
      }
    }

    // Resolves once every change made so far is written.
    async flush() {
      for (const path of [...this.timers.keys()]) this.touch(path);
      while (this.working) await this.idle;
    }

    close() {
      this.db.close();
    }

    // Every record of the stored C:, as [key, record], in key order.
    static async stored(mount) {
      const db = await openDatabase(mount);
      try {
        const tx = db.transaction([kStoreName], "readonly");
        const [keys, values] = await Promise.all([
          done(tx.objectStore(kStoreName).getAllKeys()), done(tx.objectStore(kStoreName).getAll())]);
        return keys.map((k, i) => [k, values[i]]).filter(([k]) => typeof k === "string" && k.startsWith(mount + "/"));
      } finally {
        db.close();
      }
    }

    // Writes records (as stored() gives them) into the stored C:, in one transaction.
    static async put(mount, entries) {
      const db = await openDatabase(mount);
      try {
        const tx = db.transaction([kStoreName], "readwrite");
        const store = tx.objectStore(kStoreName);
        for (const [key, record] of entries) store.put(record, key);
        await finished(tx);
      } finally {
        db.close();
      }
    }

    // Forgets every file of the stored C:.
    static async empty(mount) {
      const db = await openDatabase(mount);
      try {
        const tx = db.transaction([kStoreName], "readwrite");
        tx.objectStore(kStoreName).clear();
        await finished(tx);
      } finally {
        db.close();
      }
    }
  }

  // Who owns C:: this tab, another one, or (without Web Locks) nobody safely.
  class DriveOwner {
    constructor() {
      this.state = "unknown"; // "owned", "elsewhere", "waiting", "unsupported"
      this.release = null;
      this.onChange = () => {};
      this.onAsked = () => {}; // another tab asks this one to let go
      this.channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(kChannelName) : null;
      if (this.channel)
        this.channel.onmessage = (e) => {
          if (e.data === "let go" && this.state === "owned") this.onAsked();
        };
      this.persisted = null; // the browser's answer to keeping the page's storage
    }

    set(state) {
      this.state = state;
      this.onChange(state);
    }

    // Takes C: if no other tab holds it.
    async claim() {
      if (!navigator.locks) {
        this.set("unsupported");
        return false;
      }
      const got = await this.request({ ifAvailable: true });
      if (!got) this.set("elsewhere");
      return got;
    }

    // Asks the tab that owns C: to save and let go, and takes C: once it has.
    takeOver() {
      if (this.state !== "elsewhere" || !navigator.locks) return Promise.resolve(false);
      this.set("waiting");
      const got = this.request({});
      if (this.channel) this.channel.postMessage("let go");
      return got;
    }

    request(options) {
      return new Promise((resolve, reject) => {
        navigator.locks.request(kLockName, options, (lock) => {
          if (!lock) {
            resolve(false);
            return undefined;
          }
          return new Promise((release) => {
            this.release = release;
            this.set("owned");
            resolve(true);
            this.keep();
          });
        }).catch(reject);
      });
    }

    async keep() {
      if (this.persisted !== null || !navigator.storage || !navigator.storage.persist) return;
      try {
        this.persisted = await navigator.storage.persist();
      } catch {
        this.persisted = false;
      }
      this.onChange(this.state);
    }

    // Lets go of C: (the caller has written everything first).
    letGo() {
      if (this.state !== "owned") return;
      const release = this.release;
      this.release = null;
      this.set("elsewhere");
      release();
    }
  }

  window.QuorvexDrive = { DriveStore, DriveOwner };
})();
