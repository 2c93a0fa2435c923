// The version 0.16 event types as one enumeration per category; the value of
// each enumerator is the event's global id, its stored code. The event
// table (event_table.cc) gives every event its name, level and description.
#pragma once

#include <concepts>
#include <cstdint>

namespace v016::trc {

// Ids are below this bound.
inline constexpr uint16_t kEventIdSlots = 637;

enum class Category : uint16_t {
  Acme = 0,
  Ai = 1,
  Arc = 2,
  Auth = 3,
  Calendar = 4,
  Cluster = 5,
  Dane = 6,
  Delivery = 7,
  Dkim = 8,
  Dmarc = 9,
  Dns = 10,
  Eval = 11,
  Http = 12,
  Imap = 13,
  IncomingReport = 14,
  Iprev = 15,
  Jmap = 16,
  Limit = 17,
  MailAuth = 18,
  ManageSieve = 19,
  MessageIngest = 20,
  Milter = 21,
  MtaHook = 22,
  MtaSts = 23,
  Network = 24,
  OutgoingReport = 25,
  Pop3 = 26,
  PushSubscription = 27,
  Queue = 28,
  Registry = 29,
  Resource = 30,
  Security = 31,
  Server = 32,
  Sieve = 33,
  Smtp = 34,
  Spam = 35,
  Spf = 36,
  Store = 37,
  TaskManager = 38,
  Telemetry = 39,
  Tls = 40,
  TlsRpt = 41,
  WebDav = 42,
};

enum class AcmeEvent : uint16_t {
  AuthStart = 3,
  AuthPending = 2,
  AuthValid = 5,
  AuthCompleted = 0,
  AuthError = 1,
  AuthTooManyAttempts = 4,
  ProcessCert = 22,
  OrderStart = 20,
  OrderProcessing = 18,
  OrderCompleted = 16,
  OrderReady = 19,
  OrderValid = 21,
  OrderInvalid = 17,
  RenewBackoff = 23,
  ClientSuppliedSni = 7,
  ClientMissingSni = 6,
  TlsAlpnReceived = 25,
  TlsAlpnError = 24,
  TokenNotFound = 26,
  Error = 15,
};

enum class AiEvent : uint16_t {
  LlmResponse = 556,
  ApiError = 557,
};

enum class ArcEvent : uint16_t {
  ChainTooLong = 28,
  InvalidInstance = 31,
  InvalidCv = 30,
  HasHeaderTag = 29,
  BrokenChain = 27,
  SealerNotFound = 32,
};

enum class AuthEvent : uint16_t {
  Success = 37,
  Failed = 35,
  TokenExpired = 554,
  MfaRequired = 36,
  TooManyAttempts = 38,
  ClientRegistration = 555,
  Error = 34,
  Warning = 595,
  CredentialExpired = 276,
};

enum class CalendarEvent : uint16_t {
  RuleExpansionError = 576,
  AlarmSent = 579,
  AlarmSkipped = 580,
  AlarmRecipientOverride = 581,
  AlarmFailed = 582,
  ItipMessageSent = 583,
  ItipMessageReceived = 584,
  ItipMessageError = 585,
};

enum class ClusterEvent : uint16_t {
  Startup = 278,
  SubscriberStart = 39,
  SubscriberStop = 40,
  SubscriberError = 41,
  SubscriberDisconnected = 42,
  PublisherStart = 43,
  PublisherStop = 44,
  PublisherError = 45,
  MessageReceived = 46,
  MessageSkipped = 47,
  MessageInvalid = 49,
  NodeIdRenewed = 275,
};

enum class DaneEvent : uint16_t {
  AuthenticationSuccess = 67,
  AuthenticationFailure = 66,
  NoCertificatesFound = 69,
  CertificateParseError = 68,
  TlsaRecordMatch = 73,
  TlsaRecordFetch = 70,
  TlsaRecordFetchError = 71,
  TlsaRecordNotFound = 75,
  TlsaRecordNotDnssecSigned = 74,
  TlsaRecordInvalid = 72,
  BogusDnssecRecord = 605,
};

enum class DeliveryEvent : uint16_t {
  AttemptStart = 77,
  AttemptEnd = 76,
  Completed = 80,
  Failed = 92,
  DomainDeliveryStart = 85,
  MxLookup = 101,
  MxLookupFailed = 102,
  IpLookup = 95,
  IpLookupFailed = 96,
  NullMx = 103,
  Connect = 82,
  ConnectError = 83,
  MissingOutboundHostname = 100,
  GreetingFailed = 93,
  Ehlo = 90,
  EhloRejected = 91,
  Auth = 78,
  AuthFailed = 79,
  MailFrom = 97,
  MailFromRejected = 98,
  Delivered = 84,
  RcptTo = 107,
  RcptToRejected = 109,
  RcptToFailed = 108,
  MessageRejected = 99,
  StartTls = 110,
  StartTlsUnavailable = 113,
  StartTlsError = 112,
  StartTlsDisabled = 111,
  ImplicitTlsError = 94,
  ConcurrencyLimitExceeded = 81,
  RateLimitExceeded = 104,
  DoubleBounce = 86,
  DsnSuccess = 88,
  DsnTempFail = 89,
  DsnPermFail = 87,
  RawInput = 105,
  RawOutput = 106,
};

enum class DkimEvent : uint16_t {
  Pass = 121,
  Neutral = 119,
  Fail = 114,
  PermError = 122,
  TempError = 127,
  None = 120,
  UnsupportedVersion = 131,
  UnsupportedAlgorithm = 128,
  UnsupportedCanonicalization = 129,
  UnsupportedKeyType = 130,
  FailedBodyHashMatch = 116,
  FailedVerification = 117,
  FailedAuidMatch = 115,
  RevokedPublicKey = 123,
  IncompatibleAlgorithms = 118,
  SignatureExpired = 124,
  SignatureLength = 125,
  SignerNotFound = 126,
  BuildError = 592,
  SignatureCreated = 596,
  SignaturePublished = 597,
  SignatureRetiring = 598,
  SignatureRetired = 599,
  SignatureDeleted = 600,
  InstanceMissing = 606,
  InstanceSyntax = 607,
  InstanceTagMissing = 608,
  InstanceNotSigned = 609,
  InstanceAboveSignature = 610,
  SignatureMissing = 611,
  SignatureSyntax = 612,
  SignatureTagMissing = 613,
  SignatureTagUnexpected = 614,
  SequenceGap = 615,
  SequenceOverflow = 616,
  ChainTooLong = 635,
  MailFromMismatch = 617,
  RcptToMismatch = 618,
  MailFromDomainMismatch = 619,
  NextDomainMismatch = 620,
  CustodyBreak = 636,
  PublicKeyFetch = 621,
  PublicKeyMissing = 622,
  PublicKeyMultiple = 623,
  PublicKeySyntax = 624,
  PublicKeyAlgorithmMismatch = 625,
  NoValidAlgorithm = 626,
  HeaderHashMismatch = 627,
  Modified = 628,
  Exploded = 629,
};

enum class DmarcEvent : uint16_t {
  Pass = 134,
  Fail = 132,
  PermError = 135,
  TempError = 136,
  None = 133,
};

enum class DnsEvent : uint16_t {
  RecordCreated = 8,
  RecordCreationFailed = 9,
  RecordDeletionFailed = 10,
  RecordNotPropagated = 12,
  RecordLookupFailed = 11,
  RecordPropagated = 13,
  RecordPropagationTimeout = 14,
  BuildError = 591,
};

enum class EvalEvent : uint16_t {
  Result = 139,
  Error = 138,
  DirectoryNotFound = 137,
  StoreNotFound = 140,
};

enum class HttpEvent : uint16_t {
  ConnectionStart = 153,
  ConnectionEnd = 152,
  Error = 154,
  RequestUrl = 156,
  RequestBody = 155,
  ResponseBody = 157,
  XForwardedMissing = 158,
};

enum class ImapEvent : uint16_t {
  ConnectionStart = 163,
  ConnectionEnd = 162,
  GetAcl = 171,
  SetAcl = 188,
  MyRights = 180,
  ListRights = 176,
  Append = 159,
  Capabilities = 160,
  Id = 172,
  Close = 161,
  Copy = 164,
  Move = 179,
  CreateMailbox = 165,
  DeleteMailbox = 166,
  RenameMailbox = 185,
  Enable = 167,
  Expunge = 169,
  Fetch = 170,
  IdleStart = 173,
  IdleStop = 174,
  List = 175,
  Lsub = 178,
  Logout = 177,
  Namespace = 181,
  Noop = 182,
  Search = 186,
  Sort = 189,
  Select = 187,
  Status = 190,
  Store = 191,
  Subscribe = 192,
  Unsubscribe = 194,
  Thread = 193,
  UidBatches = 634,
  GetQuota = 57,
  Error = 168,
  RawInput = 183,
  RawOutput = 184,
};

enum class IncomingReportEvent : uint16_t {
  DmarcReport = 200,
  DmarcReportWithWarnings = 201,
  TlsReport = 206,
  TlsReportWithWarnings = 207,
  AbuseReport = 195,
  AuthFailureReport = 197,
  FraudReport = 202,
  NotSpamReport = 204,
  VirusReport = 209,
  OtherReport = 205,
  MessageParseFailed = 203,
  DmarcParseFailed = 199,
  TlsRpcParseFailed = 208,
  ArfParseFailed = 196,
  DecompressError = 198,
};

enum class IprevEvent : uint16_t {
  Pass = 212,
  Fail = 210,
  PermError = 213,
  TempError = 214,
  None = 211,
};

enum class JmapEvent : uint16_t {
  MethodCall = 223,
  InvalidArguments = 221,
  RequestTooLarge = 227,
  StateMismatch = 228,
  AnchorNotFound = 218,
  UnsupportedFilter = 232,
  UnsupportedSort = 233,
  UnknownMethod = 231,
  InvalidResultReference = 222,
  Forbidden = 220,
  AccountNotFound = 215,
  AccountNotSupportedByMethod = 216,
  AccountReadOnly = 217,
  NotFound = 224,
  CannotCalculateChanges = 219,
  UnknownDataType = 230,
  UnknownCapability = 229,
  NotJson = 225,
  NotRequest = 226,
  WebsocketStart = 235,
  WebsocketStop = 236,
  WebsocketError = 234,
};

enum class LimitEvent : uint16_t {
  SizeRequest = 243,
  SizeUpload = 244,
  CallsIn = 238,
  ConcurrentRequest = 240,
  ConcurrentUpload = 241,
  ConcurrentConnection = 239,
  Quota = 242,
  BlobQuota = 237,
  TenantQuota = 553,
  TooManyRequests = 245,
};

enum class MailAuthEvent : uint16_t {
  ParseError = 254,
  MissingParameters = 252,
  NoHeadersFound = 253,
  Crypto = 247,
  Io = 251,
  Base64 = 246,
  DnsError = 248,
  DnsRecordNotFound = 250,
  DnsInvalidRecordType = 249,
  PolicyNotAligned = 255,
};

enum class ManageSieveEvent : uint16_t {
  ConnectionStart = 259,
  ConnectionEnd = 258,
  CreateScript = 260,
  UpdateScript = 274,
  GetScript = 263,
  DeleteScript = 261,
  RenameScript = 270,
  CheckScript = 257,
  HaveSpace = 264,
  ListScripts = 265,
  SetActive = 271,
  Capabilities = 256,
  StartTls = 272,
  Unauthenticate = 273,
  Logout = 266,
  Noop = 267,
  Error = 262,
  RawInput = 268,
  RawOutput = 269,
};

enum class MessageIngestEvent : uint16_t {
  Ham = 283,
  Spam = 286,
  ImapAppend = 284,
  JmapAppend = 285,
  Duplicate = 281,
  Error = 282,
  SearchIndex = 142,
};

enum class MilterEvent : uint16_t {
  Read = 299,
  Write = 303,
  ActionAccept = 287,
  ActionDiscard = 289,
  ActionReject = 290,
  ActionTempFail = 293,
  ActionReplyCode = 291,
  ActionConnectionFailure = 288,
  ActionShutdown = 292,
  IoError = 297,
  FrameTooLarge = 296,
  FrameInvalid = 295,
  UnexpectedResponse = 302,
  Timeout = 300,
  TlsInvalidName = 301,
  Disconnected = 294,
  ParseError = 298,
};

enum class MtaHookEvent : uint16_t {
  ActionAccept = 304,
  ActionDiscard = 305,
  ActionReject = 307,
  ActionQuarantine = 306,
  Error = 308,
};

enum class MtaStsEvent : uint16_t {
  Authorized = 309,
  NotAuthorized = 311,
  PolicyFetch = 312,
  PolicyNotFound = 314,
  PolicyFetchError = 313,
  InvalidPolicy = 310,
};

enum class NetworkEvent : uint16_t {
  ListenStart = 321,
  ListenStop = 322,
  ListenError = 320,
  BindError = 316,
  ReadError = 324,
  WriteError = 328,
  FlushError = 319,
  AcceptError = 315,
  SplitError = 326,
  Timeout = 327,
  Closed = 317,
  ProxyError = 323,
  SetOptError = 325,
};

enum class OutgoingReportEvent : uint16_t {
  SpfReport = 342,
  SpfRateLimited = 341,
  DkimReport = 330,
  DkimRateLimited = 329,
  DmarcReport = 333,
  DmarcRateLimited = 332,
  DmarcAggregateReport = 331,
  TlsAggregate = 344,
  HttpSubmission = 334,
  UnauthorizedReportingAddress = 345,
  ReportingAddressValidationError = 340,
  NotFound = 339,
  SubmissionError = 343,
  NoRecipientsFound = 338,
  Locked = 337,
  MaxSizeExceeded = 59,
};

enum class Pop3Event : uint16_t {
  ConnectionStart = 348,
  ConnectionEnd = 347,
  Delete = 349,
  Reset = 358,
  Quit = 355,
  Fetch = 351,
  List = 352,
  ListMessage = 353,
  Uidl = 361,
  UidlMessage = 362,
  Stat = 360,
  Noop = 354,
  Capabilities = 346,
  StartTls = 359,
  Utf8 = 363,
  Error = 350,
  RawInput = 356,
  RawOutput = 357,
};

enum class PushSubscriptionEvent : uint16_t {
  Success = 373,
  Error = 371,
  NotFound = 372,
};

enum class QueueEvent : uint16_t {
  Started = 390,
  MessageQueued = 380,
  AuthenticatedMessageQueued = 381,
  ReportQueued = 382,
  DsnQueued = 379,
  AutogeneratedQueued = 378,
  Rescheduled = 385,
  Locked = 377,
  BlobNotFound = 374,
  RateLimitExceeded = 384,
  ConcurrencyLimitExceeded = 375,
  QuotaExceeded = 383,
  BackPressure = 48,
};

enum class RegistryEvent : uint16_t {
  LocalReadError = 62,
  LocalWriteError = 54,
  LocalParseError = 60,
  ReadError = 65,
  WriteError = 58,
  DeserializationError = 56,
  BuildError = 61,
  BuildWarning = 55,
  NotSupported = 64,
  ValidationError = 63,
};

enum class ResourceEvent : uint16_t {
  NotFound = 389,
  BadParameters = 386,
  Error = 388,
  DownloadExternal = 387,
  ApplicationUpdated = 601,
  ApplicationUnpacked = 602,
};

enum class SecurityEvent : uint16_t {
  AuthenticationBan = 33,
  AbuseBan = 549,
  ScanBan = 558,
  LoiterBan = 550,
  IpBlocked = 318,
  IpBlockExpired = 593,
  IpAllowExpired = 594,
  IpUnauthorized = 279,
  Unauthorized = 552,
};

enum class ServerEvent : uint16_t {
  Startup = 393,
  Shutdown = 392,
  StartupError = 394,
  ThreadError = 395,
  RecoveryMode = 603,
  BootstrapMode = 604,
};

enum class SieveEvent : uint16_t {
  ActionAccept = 396,
  ActionAcceptReplace = 397,
  ActionDiscard = 398,
  ActionReject = 399,
  SendMessage = 406,
  MessageTooLarge = 401,
  ScriptNotFound = 405,
  ListNotFound = 400,
  RuntimeError = 404,
  UnexpectedError = 407,
  NotSupported = 402,
  QuotaExceeded = 403,
};

enum class SmtpEvent : uint16_t {
  ConnectionStart = 417,
  ConnectionEnd = 416,
  Error = 428,
  IdNotFound = 469,
  ConcurrencyLimitExceeded = 415,
  TransferLimitExceeded = 485,
  RateLimitExceeded = 461,
  TimeLimitExceeded = 481,
  MissingAuthDirectory = 452,
  MessageParseFailed = 450,
  MessageTooLarge = 451,
  LoopDetected = 443,
  DkimPass = 422,
  DkimFail = 421,
  Dkim2Pass = 630,
  Dkim2Fail = 631,
  Dkim2DsnDiscarded = 632,
  ArcPass = 410,
  ArcFail = 409,
  SpfEhloPass = 474,
  SpfEhloFail = 473,
  SpfFromPass = 476,
  SpfFromFail = 475,
  DmarcPass = 424,
  DmarcFail = 423,
  IprevPass = 441,
  IprevFail = 440,
  TooManyMessages = 483,
  Ehlo = 426,
  InvalidEhlo = 436,
  DidNotSayEhlo = 420,
  EhloExpected = 427,
  LhloExpected = 442,
  MailFromUnauthenticated = 447,
  MailFromUnauthorized = 448,
  MailFromNotAllowed = 551,
  MailFromRewritten = 446,
  MailFromMissing = 445,
  MailFrom = 444,
  MultipleMailFrom = 456,
  MailboxDoesNotExist = 449,
  RelayNotAllowed = 468,
  RcptTo = 464,
  RcptToDuplicate = 465,
  RcptToRewritten = 467,
  RcptToMissing = 466,
  RcptToGreylisted = 561,
  TooManyRecipients = 484,
  TooManyInvalidRcpt = 482,
  RawInput = 462,
  RawOutput = 463,
  MissingLocalHostname = 453,
  Vrfy = 487,
  VrfyNotFound = 489,
  VrfyDisabled = 488,
  Expn = 429,
  ExpnNotFound = 431,
  ExpnDisabled = 430,
  RequireTlsDisabled = 471,
  DeliverByDisabled = 418,
  DeliverByInvalid = 419,
  FutureReleaseDisabled = 432,
  FutureReleaseInvalid = 433,
  MtPriorityDisabled = 454,
  MtPriorityInvalid = 455,
  DsnDisabled = 425,
  AuthNotAllowed = 413,
  AuthMechanismNotSupported = 412,
  AuthExchangeTooLong = 411,
  AlreadyAuthenticated = 408,
  Noop = 457,
  StartTls = 477,
  StartTlsUnavailable = 479,
  StartTlsAlready = 478,
  Rset = 472,
  Quit = 460,
  Help = 434,
  CommandNotImplemented = 414,
  InvalidCommand = 435,
  InvalidSenderAddress = 439,
  InvalidRecipientAddress = 438,
  InvalidParameter = 437,
  UnsupportedParameter = 486,
  SyntaxError = 480,
  RequestTooLarge = 470,
};

enum class SpamEvent : uint16_t {
  Pyzor = 564,
  PyzorError = 494,
  Dnsbl = 562,
  DnsblError = 563,
  TrainStarted = 588,
  TrainCompleted = 495,
  TrainSampleAdded = 143,
  TrainSampleNotFound = 491,
  Classify = 490,
  ModelLoaded = 589,
  ModelNotReady = 496,
  ModelNotFound = 497,
  RulesUpdated = 280,
};

enum class SpfEvent : uint16_t {
  Pass = 501,
  Fail = 498,
  SoftFail = 503,
  Neutral = 499,
  TempError = 504,
  PermError = 502,
  None = 500,
};

enum class StoreEvent : uint16_t {
  AssertValueFailed = 505,
  FoundationdbError = 518,
  MysqlError = 522,
  PostgresqlError = 527,
  RocksdbError = 529,
  SqliteError = 532,
  LdapError = 520,
  ElasticsearchError = 516,
  MeilisearchError = 590,
  RedisError = 528,
  S3Error = 530,
  AzureError = 559,
  FilesystemError = 517,
  PoolError = 526,
  DataCorruption = 511,
  DecompressError = 514,
  DeserializeError = 515,
  NotFound = 524,
  NotConfigured = 523,
  NotSupported = 525,
  UnexpectedError = 533,
  CryptoError = 510,
  HttpStoreError = 493,
  CacheMiss = 50,
  CacheHit = 51,
  CacheStale = 52,
  CacheUpdate = 577,
  CacheEntryTooLarge = 633,
  BlobMissingMarker = 507,
  DataWrite = 513,
  DataIterate = 512,
  BlobRead = 508,
  BlobWrite = 509,
  BlobDelete = 506,
  SqlQuery = 531,
  LdapQuery = 521,
  LdapWarning = 519,
  HttpStoreFetch = 492,
  AutoExpunge = 364,
  BlobStorePurged = 369,
  DataStorePurged = 368,
};

enum class TaskManagerEvent : uint16_t {
  TaskAcquired = 578,
  TaskQueued = 149,
  TaskScheduled = 370,
  TaskLocked = 144,
  TaskIgnored = 586,
  TaskFailed = 587,
  TaskRetry = 53,
  BlobNotFound = 141,
  MetadataNotFound = 145,
  SchedulerStarted = 150,
  ManagerStarted = 367,
};

enum class TelemetryEvent : uint16_t {
  AlertEvent = 548,
  AlertMessage = 365,
  LogError = 535,
  WebhookError = 539,
  OtelExporterError = 536,
  OtelMetricsExporterError = 537,
  PrometheusExporterError = 538,
  JournalError = 534,
  MetricsCollected = 151,
  MetricsStored = 366,
  MetricsPushed = 146,
};

enum class TlsEvent : uint16_t {
  Handshake = 543,
  HandshakeError = 544,
  NotConfigured = 547,
  CertificateNotFound = 542,
  NoCertificatesAvailable = 546,
  MultipleCertificatesAvailable = 545,
  ExpiredCertificateRemoved = 277,
};

enum class TlsRptEvent : uint16_t {
  RecordFetch = 540,
  RecordFetchError = 541,
  RecordNotFound = 560,
};

enum class WebDavEvent : uint16_t {
  Propfind = 147,
  Proppatch = 148,
  Get = 335,
  Head = 574,
  Report = 336,
  Mkcol = 376,
  Mkcalendar = 575,
  Delete = 458,
  Put = 459,
  Post = 565,
  Patch = 566,
  Copy = 567,
  Move = 568,
  Lock = 569,
  Unlock = 570,
  Acl = 571,
  Options = 573,
  Error = 572,
};

// The category of each category enumeration.
template <class E>
struct CategoryOf;
template <>
struct CategoryOf<AcmeEvent> {
  static constexpr Category value = Category::Acme;
};
template <>
struct CategoryOf<AiEvent> {
  static constexpr Category value = Category::Ai;
};
template <>
struct CategoryOf<ArcEvent> {
  static constexpr Category value = Category::Arc;
};
template <>
struct CategoryOf<AuthEvent> {
  static constexpr Category value = Category::Auth;
};
template <>
struct CategoryOf<CalendarEvent> {
  static constexpr Category value = Category::Calendar;
};
template <>
struct CategoryOf<ClusterEvent> {
  static constexpr Category value = Category::Cluster;
};
template <>
struct CategoryOf<DaneEvent> {
  static constexpr Category value = Category::Dane;
};
template <>
struct CategoryOf<DeliveryEvent> {
  static constexpr Category value = Category::Delivery;
};
template <>
struct CategoryOf<DkimEvent> {
  static constexpr Category value = Category::Dkim;
};
template <>
struct CategoryOf<DmarcEvent> {
  static constexpr Category value = Category::Dmarc;
};
template <>
struct CategoryOf<DnsEvent> {
  static constexpr Category value = Category::Dns;
};
template <>
struct CategoryOf<EvalEvent> {
  static constexpr Category value = Category::Eval;
};
template <>
struct CategoryOf<HttpEvent> {
  static constexpr Category value = Category::Http;
};
template <>
struct CategoryOf<ImapEvent> {
  static constexpr Category value = Category::Imap;
};
template <>
struct CategoryOf<IncomingReportEvent> {
  static constexpr Category value = Category::IncomingReport;
};
template <>
struct CategoryOf<IprevEvent> {
  static constexpr Category value = Category::Iprev;
};
template <>
struct CategoryOf<JmapEvent> {
  static constexpr Category value = Category::Jmap;
};
template <>
struct CategoryOf<LimitEvent> {
  static constexpr Category value = Category::Limit;
};
template <>
struct CategoryOf<MailAuthEvent> {
  static constexpr Category value = Category::MailAuth;
};
template <>
struct CategoryOf<ManageSieveEvent> {
  static constexpr Category value = Category::ManageSieve;
};
template <>
struct CategoryOf<MessageIngestEvent> {
  static constexpr Category value = Category::MessageIngest;
};
template <>
struct CategoryOf<MilterEvent> {
  static constexpr Category value = Category::Milter;
};
template <>
struct CategoryOf<MtaHookEvent> {
  static constexpr Category value = Category::MtaHook;
};
template <>
struct CategoryOf<MtaStsEvent> {
  static constexpr Category value = Category::MtaSts;
};
template <>
struct CategoryOf<NetworkEvent> {
  static constexpr Category value = Category::Network;
};
template <>
struct CategoryOf<OutgoingReportEvent> {
  static constexpr Category value = Category::OutgoingReport;
};
template <>
struct CategoryOf<Pop3Event> {
  static constexpr Category value = Category::Pop3;
};
template <>
struct CategoryOf<PushSubscriptionEvent> {
  static constexpr Category value = Category::PushSubscription;
};
template <>
struct CategoryOf<QueueEvent> {
  static constexpr Category value = Category::Queue;
};
template <>
struct CategoryOf<RegistryEvent> {
  static constexpr Category value = Category::Registry;
};
template <>
struct CategoryOf<ResourceEvent> {
  static constexpr Category value = Category::Resource;
};
template <>
struct CategoryOf<SecurityEvent> {
  static constexpr Category value = Category::Security;
};
template <>
struct CategoryOf<ServerEvent> {
  static constexpr Category value = Category::Server;
};
template <>
struct CategoryOf<SieveEvent> {
  static constexpr Category value = Category::Sieve;
};
template <>
struct CategoryOf<SmtpEvent> {
  static constexpr Category value = Category::Smtp;
};
template <>
struct CategoryOf<SpamEvent> {
  static constexpr Category value = Category::Spam;
};
template <>
struct CategoryOf<SpfEvent> {
  static constexpr Category value = Category::Spf;
};
template <>
struct CategoryOf<StoreEvent> {
  static constexpr Category value = Category::Store;
};
template <>
struct CategoryOf<TaskManagerEvent> {
  static constexpr Category value = Category::TaskManager;
};
template <>
struct CategoryOf<TelemetryEvent> {
  static constexpr Category value = Category::Telemetry;
};
template <>
struct CategoryOf<TlsEvent> {
  static constexpr Category value = Category::Tls;
};
template <>
struct CategoryOf<TlsRptEvent> {
  static constexpr Category value = Category::TlsRpt;
};
template <>
struct CategoryOf<WebDavEvent> {
  static constexpr Category value = Category::WebDav;
};

template <class E>
concept CategoryEvent = requires {
  { CategoryOf<E>::value } -> std::convertible_to<Category>;
};

}  // namespace v016::trc
