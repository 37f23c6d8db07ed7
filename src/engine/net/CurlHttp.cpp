/*
 * Runs HTTP requests on a few worker threads and hands each answer back on the loop. request
 * queues a job, a worker takes it and blocks in perform, and deliver posts the callback. The mutex
 * guards the queue and the id counter; the stopping flag is atomic because running transfers poll
 * it without the lock. Each accepted job begins one piece of background work on the loop, and
 * every way out of the queue must end it exactly once.
 */
#include "engine/net/CurlHttp.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"

namespace tarvok::engine {
namespace {

constexpr const char* kTag = "http";
// Also the number of transfers that can run at once; further jobs wait in the queue.
constexpr int kWorkers = 2;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

bool webAddress(const std::string& url) {
  std::string l = lower(url.substr(0, 8));
  return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

struct Job {
  uint64_t id = 0;
  HttpRequest req;
  Http::Done done;
  Owner owner;
  bool hasOwner = false;
};

// What one transfer collects while it runs.
struct Transfer {
  const HttpRequest* req = nullptr;
  HttpResponse* resp = nullptr;
  FILE* file = nullptr;
  size_t bytes = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  const std::atomic<bool>* stopping = nullptr;
};

// Called by libcurl for each piece of the body. Returning fewer bytes than given makes curl fail
// with a general write error, so the flags record the real reason for perform. The limit is
// checked before storing; a body of exactly maxBytes still passes.
size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  if (t->bytes + len > t->req->maxBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->bytes += len;
  if (t->file != nullptr) {
    if (std::fwrite(data, 1, len, t->file) != len) {
      t->writeFailed = true;
      return 0;
    }
  } else {
    t->resp->body.append(data, len);
  }
  return len;
}

// Names are stored in lower case, so lookups must use lower case too: "Content-Type: text/html"
// becomes "content-type" with "text/html". Only the first colon splits, which keeps addresses in
// values whole, and a repeated header keeps its last value. trim also removes the line ending.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->resp->headers.clear();  // a new answer after a redirect or a 100 Continue
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    t->resp->headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
  }
  return size * n;
}

// libcurl calls this regularly even while no data moves, so a stalled transfer also notices the
// shutdown.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->stopping->load() ? 1 : 0;  // non-zero aborts: the engine is shutting down
}

// Does one blocking transfer on the calling thread. ok means that a complete answer arrived,
// whatever its status, so a 404 is ok too; failures before that leave ok unset and fill in error.
HttpResponse perform(const HttpRequest& req, const std::atomic<bool>& stopping) {
  HttpResponse resp;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    resp.error = "cannot start a transfer";
    return resp;
  }
  Transfer t;
  t.req = &req;
  t.resp = &resp;
  t.stopping = &stopping;

  std::string partial;
  if (req.toFile) {
    std::error_code ec;
    // The error code is not read: if the directory is missing, mkstemp fails and reports it.
    std::filesystem::create_directories(req.toFile->parent_path(), ec);
    // Placed beside the target so that the final rename stays within one directory and can replace
    // the old file in a single step. The random suffix keeps two downloads of the same target
    // apart.
    partial = req.toFile->string() + ".part-XXXXXX";
    int fd = mkstemp(partial.data());
    t.file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (t.file == nullptr) {
      resp.error = "cannot write " + req.toFile->string();
      curl_easy_cleanup(curl);
      return resp;
    }
  }

  curl_slist* headers = nullptr;
  for (const auto& [k, v] : req.headers) {
    // A blank value still goes out, as an empty header ("Name;" is curl's way to send one;
    // "Name: " would drop the header). Spaces around a value are not part of it on the wire.
    const bool blank = trim(v).empty();
    headers = curl_slist_append(headers, (blank ? k + ";" : k + ": " + v).c_str());
  }
  // Stops curl from sending "Expect: 100-continue" and waiting for the server's go-ahead before
  // larger bodies.
  if (req.method != "GET") headers = curl_slist_append(headers, "Expect:");

  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // webAddress sees only the first address; this holds redirects to the same two schemes.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Without this, curl may use signals for timeouts, which does not work with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(req.totalTimeoutMs));
  // Refuses early when the server announces its length; onBody catches answers that don't.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.maxBytes));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default, and without them onProgress would never run.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (req.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
  } else if (req.method == "PUT") {
    // The body is set up below as for a POST; only the method word is replaced.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  if (req.method == "POST" || req.method == "PUT") {
    // curl keeps this pointer without copying, so req must outlive the transfer. The explicit size
    // lets a body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  }

  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Freed only now because curl uses the list during the transfer without copying it.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  bool fileOk = true;
  // fclose is evaluated first so the file is closed even after a failed write; it also reports
  // errors from the last buffered data.
  if (t.file != nullptr) fileOk = std::fclose(t.file) == 0 && !t.writeFailed;

  // The size check precedes the general one, since an abort from onBody would otherwise show as a
  // plain write error.
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    resp.error = "response too large";
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    resp.error = "timed out";
  } else if (rc != CURLE_OK) {
    resp.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  } else if (!fileOk) {
    resp.error = "cannot write " + req.toFile->string();
  } else {
    resp.ok = true;
    resp.status = static_cast<int>(status);
  }
  // A failed transfer may have left part of a body here.
  if (!resp.ok) resp.body.clear();

  if (req.toFile) {
    // The file appears only whole and only for a successful answer; the old one stays
    // otherwise.
    if (resp.success() && std::rename(partial.c_str(), req.toFile->c_str()) == 0) {
      resp.file = req.toFile;
    } else {
      ::unlink(partial.c_str());
      // ok stays true with the server's status, and file stays unset.
      if (resp.ok && !resp.success()) {
        // an error page is not the file that was asked for
      } else if (resp.ok) {
        resp.ok = false;
        resp.error = "cannot write " + req.toFile->string();
      }
    }
  }
  return resp;
}

}  // namespace

struct CurlHttp::Impl {
  Loop& loop;
  EventLog* log;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> queue;
  std::atomic<bool> stopping{false};
  std::vector<std::thread> workers;
  uint64_t nextId = 1;

  Impl(Loop& l, EventLog* lg) : loop(l), log(lg) {
    static std::once_flag once;  // libcurl's own process-wide setup, done once
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    for (int i = 0; i < kWorkers; ++i) workers.emplace_back([this] { run(); });
  }

  // Running transfers are aborted through stopping and queued jobs are dropped; the callbacks of
  // both are never called. The flag is set under the mutex so that a worker about to wait can't
  // miss the wake-up.
  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      for (size_t i = 0; i < queue.size(); ++i) loop.endBackgroundWork();
      queue.clear();
    }
    wake.notify_all();
    for (auto& w : workers) w.join();
  }

  void deliver(Job& job, HttpResponse resp) {
    // Runs done on the loop rather than on the worker. The post comes before endBackgroundWork, so
    // the loop never sees the work finished with its callback not yet posted.
    loop.post([done = std::move(job.done), resp = std::move(resp), owner = job.owner,
               hasOwner = job.hasOwner] {
      if (hasOwner && owner.expired()) return;  // whoever asked has gone
      done(resp);
    });
    loop.endBackgroundWork();
  }

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        // Rechecks the condition after each wake-up, so a spurious one does no harm.
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      // The lock is released by now, so the other worker and request can use the queue during the
      // transfer.
      HttpResponse resp = perform(job.req, stopping);
      if (stopping) {
        loop.endBackgroundWork();
        return;
      }
      if (!resp.ok) logLine(kTag, job.req.method + " " + job.req.url + ": " + resp.error);
      deliver(job, std::move(resp));
    }
  }
};

CurlHttp::CurlHttp(Loop& loop, EventLog* log) : impl_(std::make_unique<Impl>(loop, log)) {}
// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
CurlHttp::~CurlHttp() = default;

uint64_t CurlHttp::request(HttpRequest req, Done done, Owner owner) {
  Job job;
  job.req = std::move(req);
  job.done = std::move(done);
  // Must read owner before the next line moves it away.
  job.hasOwner = hasOwner(owner);
  job.owner = std::move(owner);
  if (impl_->log != nullptr) {
    impl_->log->record({{"kind", "httpRequest"}, {"method", job.req.method}, {"url", job.req.url}});
  }
  // Comes before queueing, so a fast worker can't end the work before it has begun.
  impl_->loop.beginBackgroundWork();
  std::lock_guard lock(impl_->mutex);
  job.id = impl_->nextId++;
  uint64_t id = job.id;
  const std::string& m = job.req.method;
  if (!webAddress(job.req.url) || (m != "GET" && m != "POST" && m != "PUT")) {
    // Refused at once, but answered like any other request: on the loop, later.
    HttpResponse resp;
    resp.error = webAddress(job.req.url) ? "unsupported method " + m : "unsupported address";
    logLine(kTag, m + " " + job.req.url + ": " + resp.error);
    impl_->deliver(job, std::move(resp));
    return id;
  }
  impl_->queue.push_back(std::move(job));
  impl_->wake.notify_one();
  return id;
}

}  // namespace tarvok::engine
