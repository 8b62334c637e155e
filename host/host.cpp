// The host simulator: run header, object list, object life cycle, frames and events.
#include "host/host.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/host_impl.h"

namespace ombrix::host {

// The host's routines at their run-header offsets (params.cpp).
int32_t OMBRIX_STDCALL raiseEventRoutine(void* runData, int32_t condition, int32_t zero);
char* OMBRIX_STDCALL allocResultTextRoutine(void* runData, int32_t zero, int32_t size);
int32_t OMBRIX_STDCALL fetchFirstExpressionParamRoutine(void* runData, int32_t kind, int32_t word);
int32_t OMBRIX_STDCALL fetchNextExpressionParamRoutine(void* runData, int32_t kind, int32_t word);
int32_t OMBRIX_STDCALL fetchActionParamRoutine(void* runData, int32_t kind, int32_t zero);

// ---- Impl ---------------------------------------------------------------------

Host::Impl::Impl(Host& owner, Options options)
    : self(owner), header(std::make_unique<RunHeader>()), list(static_cast<size_t>(std::max(options.capacity, 1))) {
  // make_unique value-initialises the RunHeader, so fields that are not set here, window among
  // them, start at zero.
  RunHeader& h = *header;
  // The address fits an int32_t because layout.h refuses to build with pointers of any size but 4
  // bytes.
  h.application = static_cast<int32_t>(reinterpret_cast<uintptr_t>(application.data()));
  h.settings = &settings;
  h.objectCount = 0;
  h.raiseEvent = raiseEventRoutine;
  h.allocResultText = allocResultTextRoutine;
  h.fetchFirstExpressionParam = fetchFirstExpressionParamRoutine;
  h.fetchNextExpressionParam = fetchNextExpressionParamRoutine;
  h.fetchActionParam = fetchActionParamRoutine;
  h.services = &services;
  // Plug-ins walk the slots through this raw pointer, so the vector must keep its storage: growing
  // it later would leave objectList pointing at freed memory.
  h.objectList = list.data();
  services.openFile = openFile;
  services.closeFile = closeFile;
  installPlatform();
}

// Each Host adds its Impl here when constructed and removes it as the last step of its destructor;
// owning() searches the list for the host that holds a given RunData.
std::vector<Host::Impl*>& Host::Impl::all() {
  static std::vector<Impl*> hosts;
  return hosts;
}

Host::Impl* Host::Impl::owning(const void* runData) {
  for (Impl* host : all())
    if (host->objects.count(runData) != 0) return host;
  return nullptr;
}

void Host::Impl::reportToAll(const std::string& message) {
  for (Impl* host : all()) host->error(message);
}

// The address is only a map key and is not dereferenced, so asking about an object that has
// already been freed gives null instead of reading its memory.
ObjectRecord* Host::Impl::record(const void* object) {
  auto it = objects.find(object);
  return it == objects.end() ? nullptr : &it->second;
}

const ObjectRecord* Host::Impl::record(const void* object) const {
  auto it = objects.find(object);
  return it == objects.end() ? nullptr : &it->second;
}

std::string Host::Impl::describe(const void* object) const {
  const ObjectRecord* rec = record(object);
  if (rec == nullptr) return "unknown object " + std::to_string(reinterpret_cast<uintptr_t>(object));
  return "object " + std::to_string(rec->slot) + " (" + rec->kind->name() + ")";
}

// The handler gets a reference into errors, so it must copy the message before doing anything that
// adds to that list or clears it.
void Host::Impl::error(std::string message) {
  errors.push_back(std::move(message));
  if (errorHandler) errorHandler(errors.back());
}

// Picks a slot, builds a zero-filled RunData, enters the object in the list and the records, and
// only then runs CreateRunObject. Both refusals (list full, size below the header) return null
// before a slot, a creation number or the object count has been touched. A positive sizeOverride
// replaces the size the kind would ask for.
HostHeader* Host::Impl::create(ObjectKind& kind, std::span<const uint8_t> editData, Placement at, int32_t sizeOverride,
                               std::span<const uint8_t> after) {
  // No slot before freeFrom is free: a frame of thousands of objects is filled without
  // walking the taken slots again for each one.
  auto freeSlot = std::find_if(list.begin() + std::ptrdiff_t(std::min(freeFrom, list.size())), list.end(),
                               [](const ObjectSlot& s) { return s.object == nullptr; });
  if (freeSlot == list.end()) {
    error("cannot create " + kind.name() + ": the object list is full (the frame holds at most " +
          std::to_string(list.size()) + " objects)");
    return nullptr;
  }
  // The host always hands over the full EditData record the type declares.
  const size_t editSize = std::max(editData.size(), kind.editDataSize());
  std::unique_ptr<uint8_t[]> edit;
  // With 10 bytes given and 40 declared, the plug-in sees 40 bytes, the last 30 zero; longer data
  // is kept whole. When both sizes are 0, edit stays null and CreateRunObject receives a null
  // EditData.
  if (editSize > 0) {
    edit = std::make_unique<uint8_t[]>(editSize);
    std::memset(edit.get(), 0, editSize);
    if (!editData.empty()) std::memcpy(edit.get(), editData.data(), editData.size());
  }

  // The kind is asked after EditData is complete, because the size it wants may depend on it.
  const int32_t size = sizeOverride > 0 ? sizeOverride : kind.runDataSize(edit.get());
  if (size < static_cast<int32_t>(sizeof(HostHeader))) {
    error(kind.name() + " asks for a RunData of " + std::to_string(size) + " bytes, less than the host header");
    return nullptr;
  }
  // The bytes of `after` lie directly behind the RunData but do not count towards rec.size: size
  // 200 with 16 bytes after allocates 216 and records 200.
  auto* runData = static_cast<HostHeader*>(std::calloc(static_cast<size_t>(size) + after.size(), 1));
  if (runData == nullptr) throw std::bad_alloc();
  if (!after.empty()) std::memcpy(reinterpret_cast<uint8_t*>(runData) + size, after.data(), after.size());

  const int32_t slot = static_cast<int32_t>(freeSlot - list.begin());
  // One past the highest slot filled so far. destroy() does not lower it, which is why loops over
  // taken() must expect empty slots.
  used = std::max(used, static_cast<size_t>(slot) + 1);
  freeFrom = static_cast<size_t>(slot) + 1;
  // Slots above 32767 turn negative here, but fixedValueOf casts back to uint16_t: slot 40000 is
  // stored as -25536 and comes out as 40000 again.
  runData->objectNumber = static_cast<int16_t>(slot);
  runData->runHeader = header.get();
  // Slots are reused, so this number is what separates a new object's FixedValue from that of the
  // slot's former holder: slot 5 with creation number 2 gives 0x00020005.
  runData->creationNumber = nextCreation++;
  // A header field the host left for CreateRunObject shows when the plug-in forgets it.
  if (kind.placesItself()) {
    runData->x = runData->y = runData->width = runData->height = Host::kUnplaced;
  } else {
    runData->x = at.x;
    runData->y = at.y;
  }
  // The slot and the count must change together: forEachLiveObject stops only after objectCount
  // non-null slots, so a count that is too high would send it past the end of the list. Both, and
  // the record, are in place before CreateRunObject so that lookups made during that call find the
  // object.
  freeSlot->object = runData;
  ++header->objectCount;
  ObjectRecord& rec = objects[runData];
  rec.kind = &kind;
  rec.size = size;
  rec.slot = slot;

  CreateInfo info{};
  info.x = at.x;
  info.y = at.y;
  // While busy is above zero destroy() refuses the object, so its RunData cannot be freed under a
  // running routine.
  ++rec.busy;
  entering(runData);
  const int32_t result = kind.createRunObject(runData, edit.get(), &info);
  leaving();
  // Looked up afresh, since the plug-in call may have led to changes in the map; the entry itself
  // still exists because busy kept destroy() from erasing it.
  --record(runData)->busy;
  // A non-zero result is only reported: the object stays live and is returned to the caller.
  if (result != 0) error("CreateRunObject of " + describe(runData) + " returned " + std::to_string(result));
  // EditData is read by CreateRunObject only; it goes away with the call.
  return runData;
}

// Runs DestroyRunObject while the object is still listed and recorded, then takes it out of the
// list, the handlers and the records, and frees the memory last. An object that is not live, or is
// inside one of its own routines, is reported and left alone.
void Host::Impl::destroy(const void* object) {
  ObjectRecord* rec = record(object);
  if (rec == nullptr) {
    error("destroy: " + describe(object) + " is not live");
    return;
  }
  if (rec->busy > 0) {
    error("destroy: a routine of " + describe(object) + " is running");
    return;
  }
  auto* runData = const_cast<void*>(object);
  // Makes a second destroy of the same object from within its own DestroyRunObject a refusal
  // instead of a double free. It is not lowered again because the record is erased below.
  ++rec->busy;
  entering(runData);
  const int32_t result = rec->kind->destroyRunObject(runData, 0);
  leaving();
  rec = record(object);
  if (result != 0) error("DestroyRunObject of " + describe(object) + " returned " + std::to_string(result));
  list[static_cast<size_t>(rec->slot)].object = nullptr;
  // Keeps the promise that no slot before freeFrom is free: if it stood at 10 and slot 4 is
  // emptied it drops to 4, and the next create() reuses slot 4 and moves it to 5.
  freeFrom = std::min(freeFrom, static_cast<size_t>(rec->slot));
  --header->objectCount;
  // The object's handlers are one run of the map, ordered by object first.
  handlers.erase(handlers.lower_bound({object, INT32_MIN}), handlers.upper_bound({object, INT32_MAX}));
  // rec points into this entry and must not be used after this line.
  objects.erase(object);
  ++destroyed;
  std::free(runData);
}

// Runs the handlers at once, inside the plug-in's call, and returns 0 whether or not they ran.
// runData must be a live object of this host, since its record and header are used directly.
int32_t Host::Impl::raiseEvent(void* runData, int32_t condition, int32_t zero) {
  ObjectRecord* rec = record(runData);
  auto& header = *static_cast<HostHeader*>(runData);
  // An index rather than a reference, because nested events append to the vector and may move its
  // storage. It stays right only as long as no handler clears the events.
  const size_t index = events.size();
  events.push_back({runData, condition, zero, 0});
  // The depth is counted for the whole host, so objects raising events in each other in a circle
  // are stopped as well as one that raises its own.
  if (eventDepth >= Host::kMaxEventDepth) {
    // An event that raises itself again would recurse until the stack is gone: past a
    // depth no game reaches, the host runs no handler and the routine goes on.
    events[index].refused = true;
    // Only the first refusal is kept and reported, so a runaway event gives one error; later ones
    // are still marked as refused in events.
    if (!tooDeep) {
      tooDeep = events[index];
      error("RaiseEvent(" + std::to_string(condition) + ") of " + describe(runData) +
            ": events raised inside events reach " + std::to_string(Host::kMaxEventDepth) +
            " deep; the host runs no handler for it");
    }
    return 0;
  }
  // Copied: a handler may register further handlers.
  auto found = handlers.find({runData, condition});
  const std::vector<std::function<void()>> run =
      found == handlers.end() ? std::vector<std::function<void()>>{} : found->second;
  // The outer event saves 0 and sets the bit; a nested one saves 2 and puts 2 back, and the outer
  // one finally returns to 0. Only this bit is restored, so result flags set by expressions inside
  // the handlers survive.
  const uint16_t before = header.flags & kRaisingEvent;
  ++rec->busy;
  ++eventDepth;
  header.flags |= kRaisingEvent;
  for (const auto& handler : run) handler();
  // Nested events of the same object keep the bit set for the outer one.
  header.flags = static_cast<uint16_t>((header.flags & ~kRaisingEvent) | before);
  --eventDepth;
  --record(runData)->busy;
  events[index].handlersRun = static_cast<int>(run.size());
  return 0;
}

// ---- Host ---------------------------------------------------------------------

Host::Host() : Host(Options{}) {}

Host::Host(Options options) : impl_(std::make_unique<Impl>(*this, options)) { Impl::all().push_back(impl_.get()); }

Host::~Host() {
  // Objects go first because their DestroyRunObject code lives in the plug-ins, which are released
  // afterwards, latest loaded first. The host leaves all() last, so owning() can still find it
  // while the objects are being destroyed.
  for (ObjectSlot& slot : impl_->taken())
    if (slot.object != nullptr) impl_->destroy(slot.object);
  impl_->releasePlatform();
  while (!impl_->plugins.empty()) impl_->plugins.pop_back();
  auto& hosts = Impl::all();
  hosts.erase(std::remove(hosts.begin(), hosts.end(), impl_.get()), hosts.end());
}

// Plugins are held by pointer, so the returned reference survives later loads; it ends with
// unload() or the host.
Plugin& Host::load(const std::string& path) {
  impl_->plugins.push_back(std::make_unique<Plugin>(path, impl_->hostContext.data()));
  return *impl_->plugins.back();
}

// Refuses while an object of this plug-in is live, because the object's handler and destroy
// routines would vanish with the library. A plug-in this host does not hold is ignored without an
// error.
void Host::unload(Plugin& plugin) {
  for (const auto& [object, rec] : impl_->objects)
    if (rec.kind == &plugin) {
      impl_->error("unload " + plugin.path() + ": " + impl_->describe(object) + " is still live");
      return;
    }
  auto& plugins = impl_->plugins;
  auto it = std::find_if(plugins.begin(), plugins.end(), [&](const auto& p) { return p.get() == &plugin; });
  if (it != plugins.end()) plugins.erase(it);
}

HostHeader* Host::create(ObjectKind& kind, Placement at) { return impl_->create(kind, {}, at, 0); }

HostHeader* Host::createWithEditData(ObjectKind& kind, std::span<const uint8_t> editData, Placement at) {
  return impl_->create(kind, editData, at, 0);
}

HostHeader* Host::createBlank(int32_t runDataSize, Placement at) {
  // The minimum of 1 keeps a zero or negative size from reading as "no override" in create(); such
  // a size is then refused there as smaller than the host header.
  return impl_->create(impl_->blank, {}, at, std::max<int32_t>(runDataSize, 1));
}

HostHeader* Host::createBlankFollowedBy(int32_t runDataSize, std::span<const uint8_t> after, Placement at) {
  return impl_->create(impl_->blank, {}, at, std::max<int32_t>(runDataSize, 1), after);
}

HostHeader* Host::createSurface(std::vector<void*> images, Placement at) {
  HostHeader* surface = impl_->create(impl_->surface, {}, at, 0);
  // The images can only be attached once create() has made the record, so they are not there yet
  // while the object is being created.
  if (surface != nullptr) impl_->record(surface)->surfaceImages = std::move(images);
  return surface;
}

void Host::setSurfaceImages(const void* surface, std::vector<void*> images) {
  ObjectRecord* rec = impl_->record(surface);
  if (rec == nullptr || rec->kind != &impl_->surface) {
    impl_->error("setSurfaceImages: " + impl_->describe(surface) + " is not a Surface object");
    return;
  }
  rec->surfaceImages = std::move(images);
}

void Host::destroy(const void* object) { impl_->destroy(object); }

// The next object takes exactly this number. High numbers make negative FixedValues: 65535 in slot
// 5 gives 0xFFFF0005, which is -65531.
void Host::setNextCreationNumber(uint16_t number) { impl_->nextCreation = number; }

void Host::frame(int frames) {
  for (int f = 0; f < frames; ++f) {
    handleFrame();
    displayFrame();
  }
}

void Host::handleFrame() {
  for (ObjectSlot& slot : impl_->taken()) {
    HostHeader* object = slot.object;
    // Tested as each slot is reached, since a routine earlier in the same pass may have led to
    // this object's destruction.
    if (object == nullptr) continue;
    ObjectRecord* rec = impl_->record(object);
    // Set below once HandleRunObject returns 1. From then on handlerCalls stands still, while
    // displayFrame() goes on calling the object.
    if (rec->handlerStopped) continue;
    ++rec->busy;
    ++rec->handlerCalls;
    impl_->entering(object);
    const int32_t result = rec->kind->handleRunObject(object);
    impl_->leaving();
    rec = impl_->record(object);
    --rec->busy;
    // 0 and 2: the handler runs every frame; 1: it had work only on its first call.
    if (result == 1) rec->handlerStopped = true;
    else if (result != 0 && result != 2)
      impl_->error("HandleRunObject of " + impl_->describe(object) + " returned " + std::to_string(result));
  }
}

void Host::displayFrame() {
  for (ObjectSlot& slot : impl_->taken()) {
    HostHeader* object = slot.object;
    if (object == nullptr) continue;
    ObjectRecord* rec = impl_->record(object);
    ++rec->busy;
    rec->kind->displayRunObject(object);
    rec = impl_->record(object);
    --rec->busy;
  }
  // Entries of resultTexts last until the end of the next displayed frame; handleFrame() alone
  // does not drop them.
  impl_->resultTexts.clear();
}

int Host::capacity() const { return static_cast<int>(impl_->list.size()); }

bool Host::isLive(const void* object) const { return impl_->record(object) != nullptr; }

ObjectKind* Host::kindOf(const void* object) const {
  const ObjectRecord* rec = impl_->record(object);
  return rec == nullptr ? nullptr : rec->kind;
}

int32_t Host::runDataSize(const void* object) const {
  const ObjectRecord* rec = impl_->record(object);
  return rec == nullptr ? 0 : rec->size;
}

int32_t Host::fixedValue(const void* object) const {
  // Checked first so that the header of a freed object is not read. The 0 returned is also the
  // FixedValue of slot 0 with creation number 0, so it does not prove that an object is gone.
  if (!isLive(object)) return 0;
  return fixedValueOf(*static_cast<const HostHeader*>(object));
}

HostHeader* Host::findByFixedValue(int32_t value) const {
  for (const ObjectSlot& slot : impl_->taken())
    if (slot.object != nullptr && fixedValueOf(*slot.object) == value) return slot.object;
  return nullptr;
}

// A snapshot: objects may be created or destroyed while the caller loops over it, but pointers to
// destroyed ones remain in it, so check isLive() in such a loop.
std::vector<HostHeader*> Host::liveObjects() const {
  std::vector<HostHeader*> live;
  for (const ObjectSlot& slot : impl_->taken())
    if (slot.object != nullptr) live.push_back(slot.object);
  return live;
}

int Host::handlerCalls(const void* object) const {
  const ObjectRecord* rec = impl_->record(object);
  return rec == nullptr ? 0 : rec->handlerCalls;
}

uint64_t Host::destructions() const { return impl_->destroyed; }

void Host::onRoutine(std::function<void(const void* object)> observer) { impl_->routineObserver = std::move(observer); }

// A view of the host's own list, not a copy, so it must not be kept across further routine calls.
std::span<const void* const> Host::runningObjects() const { return impl_->running; }

bool Host::handlerStopped(const void* object) const {
  const ObjectRecord* rec = impl_->record(object);
  return rec != nullptr && rec->handlerStopped;
}

Call Host::action(const void* object, int number, std::vector<Param> params, Words words) {
  return impl_->run(CallKind::Action, object, number, params, words, 0, false);
}

Call Host::condition(const void* object, int number, std::vector<Param> params, Words words) {
  return impl_->run(CallKind::Condition, object, number, params, words, 0, false);
}

Call Host::expression(const void* object, int number, std::vector<Param> params, int32_t word) {
  return impl_->run(CallKind::Expression, object, number, params, {}, word, false);
}

void Host::failNextResultText(bool fail) { impl_->failResultText = fail; }

// Runs the condition, then obtains the operand, and compares the two as doubles to set isTrue.
// Errors from evaluating an operand expression are added to those of the returned call.
Call Host::compare(const void* object, int number, Comparison comparison, Param operand, std::vector<Param> params,
                   Words words) {
  Call call = impl_->run(CallKind::Condition, object, number, params, words, 0, false);
  // The operand is evaluated by the host once the routine has answered.
  double right = 0;
  if (const auto* n = std::get_if<Param::Number>(&operand.value())) {
    right = std::visit([](auto v) { return static_cast<double>(v); }, n->value);
  } else if (const auto* e = std::get_if<Param::Expression>(&operand.value())) {
    Call value = impl_->run(CallKind::Expression, e->object, e->number, *e->params, {}, e->word, true);
    call.errors.insert(call.errors.end(), value.errors.begin(), value.errors.end());
    // The flag decides how the word is read: 0x3F800000 is 1.0 when marked as a float and
    // 1065353216 when not.
    right = value.isFloat() ? std::bit_cast<float>(value.result) : static_cast<double>(value.result);
  } else {
    // right stays 0 and the comparison is still made, so isTrue means nothing when this error is
    // present.
    call.errors.push_back("compare: the operand must be a number or an expression");
    impl_->error(call.errors.back());
  }
  // A double holds every int32_t exactly, where a float would not: 16777217 would become 16777216
  // and match the wrong operand.
  const double left = call.result;
  // With a NaN operand only Different is true.
  switch (comparison) {
    case Comparison::Equal: call.isTrue = left == right; break;
    case Comparison::Different: call.isTrue = left != right; break;
    case Comparison::Lower: call.isTrue = left < right; break;
    case Comparison::LowerOrEqual: call.isTrue = left <= right; break;
    case Comparison::Greater: call.isTrue = left > right; break;
    case Comparison::GreaterOrEqual: call.isTrue = left >= right; break;
  }
  return call;
}

void Host::onEvent(const void* object, int32_t condition, std::function<void()> handler) {
  // Handlers for the same object and condition run in the order they were added. They go away with
  // the object, or with clearEventHandlers().
  impl_->handlers[{object, condition}].push_back(std::move(handler));
}

void Host::onEventIfTrue(const void* object, int32_t condition, std::vector<Param> conditionParams,
                         std::function<void()> then) {
  onEvent(object, condition,
          [this, object, condition, conditionParams = std::move(conditionParams), then = std::move(then)] {
            // The condition is evaluated anew at each raise, while the object's kRaisingEvent bit
            // is set. `this->` is needed because the captured number `condition` hides the member
            // function of that name.
            if (this->condition(object, condition, conditionParams).isTrue) then();
          });
}

// Handlers of an event already under way still run to the end, because raiseEvent() works from its
// own copy.
void Host::clearEventHandlers() { impl_->handlers.clear(); }
const std::vector<RaisedEvent>& Host::events() const { return impl_->events; }
void Host::clearEvents() { impl_->events.clear(); }
// Holds the first refused event even after clearEvents().
const std::optional<RaisedEvent>& Host::tooDeepEvent() const { return impl_->tooDeep; }

RunHeader& Host::runHeader() { return *impl_->header; }
HostServices& Host::services() { return impl_->services; }
ApplicationSettings& Host::settings() { return impl_->settings; }
void Host::setWindow(int32_t window) { impl_->header->window = window; }
void Host::setApplication(int32_t application) { impl_->header->application = application; }
// Changes only bit 0x10 and keeps the other options: 0x13 switched off becomes 0x03.
void Host::setWindowStretch(bool on) {
  impl_->settings.options =
      static_cast<uint8_t>(on ? impl_->settings.options | kWindowStretch : impl_->settings.options & ~kWindowStretch);
}
// The host:: qualifier selects the namespace's function; without it the member would call itself
// without end.
int Host::openFileCount() { return host::openFileCount(); }

const std::vector<std::string>& Host::errors() const { return impl_->errors; }
void Host::clearErrors() { impl_->errors.clear(); }
void Host::reportError(std::string message) { impl_->error(std::move(message)); }
void Host::setErrorHandler(std::function<void(const std::string&)> handler) {
  impl_->errorHandler = std::move(handler);
}

// ---- Call ---------------------------------------------------------------------

int32_t Call::asInt() const {
  // The three accessors accept separate cases: neither flag, float only, text only. A result
  // carrying both flags makes all of them throw.
  if (isFloat() || isText()) throw std::logic_error("the result is not an integer");
  return result;
}

float Call::asFloat() const {
  if (!isFloat() || isText()) throw std::logic_error("the result is not a float (ResultIsFloat not set)");
  return std::bit_cast<float>(result);
}

const std::string& Call::asText() const {
  // The flag alone is not enough: the text must also have been captured in the call.
  if (!isText() || isFloat() || !text) throw std::logic_error("the result is not a text (ResultIsString not set)");
  return *text;
}

}  // namespace ombrix::host
