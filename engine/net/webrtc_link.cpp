// A webrtcbin peer connection with negotiated data channels, on a pipeline of its own.
#include "eng/net/webrtc_link.hpp"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/nice/nice.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include <chrono>
#include <thread>

#include "eng/core/log.hpp"
#include "eng/net/net_runtime.hpp"

namespace eng {

namespace {

// User data of one signal handler or promise; freed by GLib when the handler goes.
struct CallbackContext {
  // Weak, so a handler does not keep the socket alive: each callback locks it for the length of
  // its call and does nothing once the socket is gone.
  std::weak_ptr<LinkEvents> events;
  PeerId peer{};
  std::size_t channel = 0;
  GstElement* webrtc = nullptr;  // promises only, owned
  bool offer = false;            // promises only: made by create-offer
};

void free_context(gpointer data, GClosure*) { delete static_cast<CallbackContext*>(data); }

// Runs when the promise is freed and drops the reference that describe took on webrtcbin.
void free_promise_context(gpointer data) {
  auto* context = static_cast<CallbackContext*>(data);
  if (context->webrtc) gst_object_unref(context->webrtc);
  delete context;
}

CallbackContext& context_of(gpointer data) { return *static_cast<CallbackContext*>(data); }

// libnice asks routers for port mappings over UPnP by default, which sends multicast
// discovery out of every interface. webrtcbin 1.22 has no switch for it, so the agent is
// taken from the ICE object, whose private part starts with it, and checked for its type.
void turn_off_upnp(GstWebRTCICE* ice) {
  if (!GST_IS_WEBRTC_NICE(ice)) return;
  auto* priv = reinterpret_cast<NiceAgent**>(GST_WEBRTC_NICE(ice)->priv);
  NiceAgent* agent = priv ? *priv : nullptr;
  if (agent && NICE_IS_AGENT(agent)) {
    g_object_set(agent, "upnp", FALSE, nullptr);
  } else {
    log::logger("eng::net")->warn("could not reach the ICE agent to turn UPnP off");
  }
}

// A null candidate becomes an empty string, since a std::string cannot be built from null; the
// room socket then drops empty ones.
void on_ice_candidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
  auto& context = context_of(data);
  if (auto events = context.events.lock()) {
    events->local_candidate(context.peer, IceCandidate{mline, candidate ? candidate : ""});
  }
}

// The notify signal carries no value, so the state is read back from the property. Only failed and
// closed end the link; the other states, such as disconnected, can still lead back to a working
// connection.
void on_connection_state(GstElement* webrtc, GParamSpec*, gpointer data) {
  GstWebRTCPeerConnectionState state{};
  g_object_get(webrtc, "connection-state", &state, nullptr);
  if (state != GST_WEBRTC_PEER_CONNECTION_STATE_FAILED &&
      state != GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED) {
    return;
  }
  auto& context = context_of(data);
  if (auto events = context.events.lock()) {
    // The room socket compares the reason with this constant to decide whether to tell the other
    // peer that the link was dropped. Another text here would make it close the link silently.
    events->link_failed(context.peer, state == GST_WEBRTC_PEER_CONNECTION_STATE_FAILED
                                          ? std::string(PEER_CONNECTION_FAILED)
                                          : "peer connection closed");
  }
}

void on_channel_open(GstWebRTCDataChannel*, gpointer data) {
  auto& context = context_of(data);
  if (auto events = context.events.lock()) events->channel_open(context.peer, context.channel);
}

void on_channel_close(GstWebRTCDataChannel*, gpointer data) {
  auto& context = context_of(data);
  if (auto events = context.events.lock()) events->link_failed(context.peer, "data channel closed");
}

void on_channel_error(GstWebRTCDataChannel*, GError* error, gpointer data) {
  auto& context = context_of(data);
  if (auto events = context.events.lock()) {
    events->link_failed(context.peer,
                        std::string("data channel error: ") + (error ? error->message : "unknown"));
  }
}

// The bytes are borrowed for the length of the call, so the receiver must copy what it keeps. A
// null payload is dropped before the socket sees it and so does not count as a sign of life.
void on_message_data(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
  auto& context = context_of(data);
  if (!bytes) return;
  if (auto events = context.events.lock()) events->message(context.peer, context.channel, bytes);
}

// Sets the description made by create-offer or create-answer and hands it to the socket.
void on_description_created(GstPromise* promise, gpointer data) {
  auto& context = context_of(data);
  const bool offer = context.offer;
  GstWebRTCSessionDescription* description = nullptr;
  // The promise has already changed state when this function is called, so the wait returns at
  // once. An interrupted or expired promise leaves `description` null, which is reported as a link
  // failure below.
  if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply) {
      // The structure hands out a copy, so the description outlives the promise and has to be
      // freed at the end.
      gst_structure_get(reply, offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                        &description, nullptr);
    }
  }
  gst_promise_unref(promise);
  auto events = context.events.lock();
  if (!description) {
    if (events) events->link_failed(context.peer, "could not create a session description");
    return;
  }
  g_signal_emit_by_name(context.webrtc, "set-local-description", description, nullptr);
  gchar* text = gst_sdp_message_as_text(description->sdp);
  // SessionDescription copies the text into its own string, so the GLib buffer can be freed right
  // after.
  if (events) events->local_description(context.peer, SessionDescription{offer, text});
  g_free(text);
  gst_webrtc_session_description_free(description);
}

// Starts create-offer or create-answer and returns without waiting; on_description_created gets
// the result. `offer` must match `action`, as it selects the reply field to read. The context
// holds its own reference to webrtcbin, because the reply can come after the link has given up its
// pipeline.
void describe(GstElement* webrtc, const char* action, bool offer, const PeerId& peer,
              const std::weak_ptr<LinkEvents>& events) {
  auto* context = new CallbackContext{events, peer, 0, GST_ELEMENT(gst_object_ref(webrtc)), offer};
  GstPromise* promise =
      gst_promise_new_with_change_func(on_description_created, context, free_promise_context);
  g_signal_emit_by_name(webrtc, action, nullptr, promise);
}

// Called before the pipeline starts, so that the servers and address limits are in place before
// any candidate is gathered.
void configure_ice(GstElement* webrtc, const LinkSetup& setup) {
  if (setup.ice.stun_server) {
    g_object_set(webrtc, "stun-server", setup.ice.stun_server->c_str(), nullptr);
  }
  for (const std::string& turn : setup.ice.turn_servers) {
    gboolean added = FALSE;
    g_signal_emit_by_name(webrtc, "add-turn-server", turn.c_str(), &added);
    // The URL is left out of the message because a TURN URL for webrtcbin carries the user name
    // and password.
    if (!added) log::logger("eng::net")->warn("TURN server refused by webrtcbin");
  }
  GstWebRTCICE* ice = nullptr;
  // Reading an object property returns a new reference, which is released at the end.
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  if (!ice) return;
  turn_off_upnp(ice);
  if (setup.loopback_only) {
    gboolean added = FALSE;
    // Once an address is added by hand, libnice gathers on the added ones alone instead of on
    // every interface.
    g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
    g_object_set(ice, "ice-tcp", FALSE, nullptr);
  }
  gst_object_unref(ice);
}

// Sends flush-start into every SCTP encoder's sink pads, which wakes a chain function that
// waits for send space a dead peer will never give.
void flush_sctp_encoders(GstElement* pipeline) {
  // The walk is recursive because webrtcbin creates its SCTP encoders inside itself, not directly
  // in the pipeline.
  GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory* factory = gst_element_get_factory(element);
    // Elements are matched by their factory's name, since the names of the elements themselves
    // vary from instance to instance.
    if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "sctpenc") == 0) {
      GstIterator* pads = gst_element_iterate_sink_pads(element);
      GValue pad = G_VALUE_INIT;
      while (gst_iterator_next(pads, &pad) == GST_ITERATOR_OK) {
        gst_pad_send_event(GST_PAD(g_value_get_object(&pad)), gst_event_new_flush_start());
        // Drops the reference to this pad and leaves the value ready for the next one.
        g_value_reset(&pad);
      }
      g_value_unset(&pad);
      gst_iterator_free(pads);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(elements);
}

}  // namespace

// Builds the link in a fixed order: fields, ICE settings, handlers, start, then channels. Failures
// after the handlers are connected go through tear_down, which also stops the pipeline; channels
// made by then are released by the destructor.
std::shared_ptr<WebRtcLink> WebRtcLink::create(const PeerId& peer, const LinkSetup& setup,
                                               std::weak_ptr<LinkEvents> events,
                                               std::string& error) {
  net_runtime::ensure_gstreamer();
  std::shared_ptr<WebRtcLink> link(new WebRtcLink());
  // The peer and events must be set before the first connect call, which copies both into the
  // handler's context.
  link->peer_ = peer;
  link->events_ = std::move(events);
  link->configs_ = setup.channels;
  link->reliable_cap_ = setup.reliable_buffer_cap;
  link->unreliable_cap_ = setup.unreliable_buffer_cap;
  link->webrtc_ = gst_element_factory_make("webrtcbin", nullptr);
  if (!link->webrtc_) {
    error = "the GStreamer element webrtcbin is not installed";
    return nullptr;
  }
  link->pipeline_ = gst_pipeline_new(nullptr);
  // Turns the floating reference into one the link owns; tear_down later hands it to its
  // background thread.
  gst_object_ref_sink(link->pipeline_);
  g_object_set(link->webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  configure_ice(link->webrtc_, setup);
  // The bin takes over webrtcbin, so `webrtc_` is a plain pointer that is valid only as long as
  // the pipeline lives.
  gst_bin_add(GST_BIN(link->pipeline_), link->webrtc_);
  link->connect(link->webrtc_, "on-ice-candidate", reinterpret_cast<void*>(on_ice_candidate), 0);
  link->connect(link->webrtc_, "notify::connection-state",
                reinterpret_cast<void*>(on_connection_state), 0);
  // webrtcbin refuses to create data channels while it is in the NULL state, so the pipeline
  // starts first.
  if (gst_element_set_state(link->pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error = "the peer connection pipeline did not start";
    link->tear_down();
    return nullptr;
  }
  for (std::size_t index = 0; index < setup.channels.size(); ++index) {
    const ChannelConfig& config = setup.channels[index];
    // Negotiated channels are not announced to the other end: both ends create them with equal
    // ids, so both need the same channel list in the same order. With two game channels the ids
    // are 0 and 1, and the heartbeat the room socket appends gets 2. The cast matters because the
    // variadic call reads an int.
    GstStructure* options =
        gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, config.ordered, "negotiated",
                          G_TYPE_BOOLEAN, TRUE, "id", G_TYPE_INT, static_cast<int>(index), nullptr);
    // Without a retransmit limit the channel is reliable; send chooses its buffer cap by the same
    // field.
    if (config.max_retransmits) {
      gst_structure_set(options, "max-retransmits", G_TYPE_INT,
                        static_cast<int>(*config.max_retransmits), nullptr);
    }
    GstWebRTCDataChannel* channel = nullptr;
    std::string label = "channel" + std::to_string(index);
    g_signal_emit_by_name(link->webrtc_, "create-data-channel", label.c_str(), options, &channel);
    gst_structure_free(options);
    if (!channel) {
      error = "webrtcbin refused to create a data channel";
      link->tear_down();
      return nullptr;
    }
    // Keeps the reference that the signal returned. The position in the vector equals the channel
    // id, which send relies on.
    link->channels_.push_back(channel);
    link->connect(channel, "on-open", reinterpret_cast<void*>(on_channel_open), index);
    link->connect(channel, "on-close", reinterpret_cast<void*>(on_channel_close), index);
    link->connect(channel, "on-error", reinterpret_cast<void*>(on_channel_error), index);
    link->connect(channel, "on-message-data", reinterpret_cast<void*>(on_message_data), index);
  }
  return link;
}

// Releases the channels but does not stop the pipeline, so the owner has to call tear_down before
// it lets go of the link.
WebRtcLink::~WebRtcLink() {
  for (GstWebRTCDataChannel* channel : channels_) g_object_unref(channel);
}

// Gives each handler a context of its own, which GLib frees through free_context after the
// disconnect. The id is kept so that tear_down can detach the handler.
void WebRtcLink::connect(void* instance, const char* signal, void* callback, std::size_t channel) {
  auto* context = new CallbackContext{events_, peer_, channel, nullptr, false};
  gulong id = g_signal_connect_data(instance, signal, G_CALLBACK(callback), context, free_context,
                                    GConnectFlags{});
  handlers_.emplace_back(instance, id);
}

void WebRtcLink::create_offer() {
  // After tear_down the pipeline may already be freed and `webrtc_` with it, so the methods that
  // use that pointer check `torn_down_` first.
  if (offerer_ || remote_set_ || torn_down_) return;
  offerer_ = true;
  describe(webrtc_, "create-offer", true, peer_, events_);
}

bool WebRtcLink::apply_remote_description(const SessionDescription& description) {
  // An offerer takes only an answer and the other side only an offer; anything else, or a second
  // description, is ignored. That returns true because false makes the room socket close the link.
  if (remote_set_ || torn_down_ || description.offer == offerer_) return true;
  GstSDPMessage* sdp = nullptr;
  if (gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp) != GST_SDP_OK) {
    if (sdp) gst_sdp_message_free(sdp);
    return false;
  }
  // The new description takes ownership of `sdp`, so freeing `remote` below frees both.
  GstWebRTCSessionDescription* remote = gst_webrtc_session_description_new(
      description.offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
  // webrtcbin runs its operations in order, so the answer and the candidates may follow at once.
  g_signal_emit_by_name(webrtc_, "set-remote-description", remote, nullptr);
  gst_webrtc_session_description_free(remote);
  // Must be set before the waiting candidates are replayed: otherwise add_remote_candidate would
  // append to the very vector the loop is walking.
  remote_set_ = true;
  if (description.offer) describe(webrtc_, "create-answer", false, peer_, events_);
  for (const IceCandidate& candidate : pending_candidates_) add_remote_candidate(candidate);
  pending_candidates_.clear();
  return true;
}

void WebRtcLink::add_remote_candidate(const IceCandidate& candidate) {
  if (torn_down_ || candidate.candidate.empty()) return;
  if (!remote_set_) {
    pending_candidates_.push_back(candidate);
    return;
  }
  g_signal_emit_by_name(webrtc_, "add-ice-candidate", candidate.mline, candidate.candidate.c_str());
}

SendStatus WebRtcLink::send(std::size_t channel, std::span<const std::uint8_t> packet) {
  // tear_down leaves `channels_` filled, so a send on another thread still finds a live object. An
  // index out of range throws.
  GstWebRTCDataChannel* target = channels_.at(channel);
  guint64 buffered = 0;
  g_object_get(target, "buffered-amount", &buffered, nullptr);
  std::size_t cap = configs_[channel].max_retransmits ? unreliable_cap_ : reliable_cap_;
  // webrtcbin's send queue has no limit of its own.
  if (buffered + packet.size() > cap) return SendStatus::QueueFull;
  // Copies the packet, so the caller may reuse its memory as soon as send returns.
  GBytes* bytes = g_bytes_new(packet.data(), packet.size());
  GError* error = nullptr;
  gboolean sent = gst_webrtc_data_channel_send_data_full(target, bytes, &error);
  g_bytes_unref(bytes);
  if (error) g_error_free(error);
  return sent ? SendStatus::Sent : SendStatus::NotConnected;
}

void WebRtcLink::tear_down() {
  if (torn_down_) return;
  torn_down_ = true;
  // The handlers go first, so that closing the channels below is not reported to the socket as a
  // link failure.
  for (auto [instance, id] : handlers_) g_signal_handler_disconnect(instance, id);
  handlers_.clear();
  if (!pipeline_) return;
  std::vector<GstWebRTCDataChannel*> channels;
  for (GstWebRTCDataChannel* channel : channels_) {
    // The background work takes its own references because the link can be destroyed while it is
    // still running.
    channels.push_back(GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel)));
  }
  // Ownership of the pipeline moves to the background work, which captures no `this` and so does
  // not depend on the link's lifetime.
  GstElement* pipeline = std::exchange(pipeline_, nullptr);
  PeerId peer = peer_;
  net_runtime::spawn_background([pipeline, channels, peer] {
    auto start = std::chrono::steady_clock::now();
    bool closed_any = false;
    for (GstWebRTCDataChannel* channel : channels) {
      guint64 buffered = 0;
      GstWebRTCDataChannelState state{};
      g_object_get(channel, "buffered-amount", &buffered, "ready-state", &state, nullptr);
      // Closing waits for the queue to drain, which a dead peer never does.
      if (buffered == 0 && state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) {
        gst_webrtc_data_channel_close(channel);
        closed_any = true;
      }
    }
    // Lets the stream resets reach a live peer, so it sees the link end at once.
    if (closed_any) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flush_sctp_encoders(pipeline);
    // GStreamer requires an element to be in the NULL state before its last reference goes, so the
    // stop comes before the unref.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    for (GstWebRTCDataChannel* channel : channels) g_object_unref(channel);
    auto took = std::chrono::steady_clock::now() - start;
    log::logger("eng::net")
        ->debug("link to {} torn down in {} ms", peer_id_text(peer),
                std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
  });
}

}  // namespace eng
