// The host simulator's inner state, shared by its source files (not a public header).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "host/window.h"

namespace ombrix::host {

// What the host keeps about one live object.
struct ObjectRecord {
  ObjectKind* kind = nullptr;
  int32_t size = 0;
  int32_t slot = 0;
  int handlerCalls = 0;
  bool handlerStopped = false;
  int busy = 0;                      // routines of this object now running (destroy waits)
  std::vector<void*> surfaceImages;  // Surface objects only
};

enum class CallKind { Action, Condition, Expression };

// The parameters of one routine call being served; the innermost call is on top.
struct ParamContext {
  CallKind kind;
  HostHeader* object;
  int number;
  const std::vector<Param>* params;
  size_t next = 0;   // the next parameter to serve
  size_t asked = 0;  // fetches the routine made, refused ones included
  bool firstFetched = false;
  // Host-owned copies of the texts served, released when the call returns: a plug-in
  // that keeps a text address beyond its routine reads freed memory.
  std::vector<std::unique_ptr<char[]>> texts;
};

// The host's objects that are neither plug-ins nor stand-ins.
class BlankKind final : public ObjectKind {
 public:
  std::string name() const override { return "plain object"; }
  int32_t runDataSize(const void*) override { return sizeof(HostHeader); }
  int32_t createRunObject(void*, void*, void*) override { return 0; }
  int32_t handleRunObject(void*) override { return 1; }
  int32_t destroyRunObject(void*, int32_t) override { return 0; }
};

class SurfaceKind final : public ObjectKind {
 public:
  std::string name() const override { return "Surface object"; }
  int32_t runDataSize(const void*) override { return sizeof(SurfaceObject); }
  int32_t createRunObject(void* runData, void*, void*) override;
  int32_t handleRunObject(void*) override { return 1; }
  int32_t destroyRunObject(void*, int32_t) override { return 0; }
};

struct Host::Impl {
  explicit Impl(Host& self, Options options);

  // Every live host of the process: the host's routines receive only a RunData and
  // find its host here, without reading memory they cannot trust.
  static std::vector<Impl*>& all();
  static Impl* owning(const void* runData);
  static void reportToAll(const std::string& message);

  ObjectRecord* record(const void* object);
  const ObjectRecord* record(const void* object) const;
  std::string describe(const void* object) const;
  void error(std::string message);

  // `after` fills the heap block past the RunData's end (createBlankFollowedBy).
  HostHeader* create(ObjectKind& kind, std::span<const uint8_t> editData, Placement at, int32_t sizeOverride,
                     std::span<const uint8_t> after = {});
  void destroy(const void* object);

  Call run(CallKind kind, const void* object, int number, const std::vector<Param>& params, Words words, int32_t word,
           bool nested);
  int32_t fetch(FetchRoutine routine, void* runData, int32_t kind, int32_t word);
  int32_t serve(ParamContext& context, const Param& param, int32_t kind, const std::string& what);
  int32_t raiseEvent(void* runData, int32_t condition, int32_t zero);
  char* allocResultText(void* runData, int32_t zero, int32_t size);
  // The image bank and filter manager in the services record; released when the host
  // goes, after its objects (platform.cpp).
  void installPlatform();
  void releasePlatform();

  Host& self;
  std::unique_ptr<RunHeader> header;
  std::vector<ObjectSlot> list;  // sized once: slot addresses never move
  size_t used = 0;               // slots past this one were never taken: walks stop here
  size_t freeFrom = 0;           // no slot before this one is free
  std::span<ObjectSlot> taken() { return {list.data(), used}; }
  std::unordered_map<const void*, ObjectRecord> objects;
  std::vector<std::unique_ptr<Plugin>> plugins;
  BlankKind blank;
  SurfaceKind surface;
  HostServices services{};
  ApplicationSettings settings{};
  std::array<uint8_t, 256> application{};  // opaque to the plug-ins
  std::array<uint8_t, 64> hostContext{};   // opaque first argument of the info exports
  uint16_t nextCreation = 1;
  int32_t ownBank = 0;                 // the bank the host created, destroyed with it
  std::unique_ptr<HostWindow> window;  // created with the host, gone with its platform

  std::vector<ParamContext*> stack;
  std::vector<Fetch> fetchLog;  // fetches of the calls now running
  std::deque<std::unique_ptr<char[]>> resultTexts;
  bool failResultText = false;  // the next AllocResultText returns null

  std::map<std::pair<const void*, int32_t>, std::vector<std::function<void()>>> handlers;
  std::vector<RaisedEvent> events;
  int eventDepth = 0;                  // RaiseEvent calls now running
  std::optional<RaisedEvent> tooDeep;  // the first event refused for its depth

  std::vector<std::string> errors;
  std::function<void(const std::string&)> errorHandler;

  uint64_t destroyed = 0;  // objects destroyed since the host was made
  // A routine of the object begins (the observer hears of it) and ends.
  std::function<void(const void*)> routineObserver;
  std::vector<const void*> running;
  void entering(const void* object) {
    running.push_back(object);
    if (routineObserver) routineObserver(object);
  }
  void leaving() { running.pop_back(); }
};

// The routines of the services record (services.cpp).
int32_t OMBRIX_STDCALL openFile(char* nameBuffer, uint32_t* size, int32_t flags);
void OMBRIX_STDCALL closeFile(int32_t fileHandle);
int openFileCount();

}  // namespace ombrix::host
