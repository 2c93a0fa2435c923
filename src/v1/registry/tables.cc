// The name and flag tables of the registry's kinds and the name table of its
// properties, written from schema/v1/kinds.toml and properties.toml. A test
// reads both files and checks that these tables say the same.
#include "v1/registry/tables.h"

namespace v1::registry::tables {

const char k_kind_text[] =
    "AccountAccountPasswordAccountSettingsAcmeProviderActionAddressBookAiModelAlertAllowedIpA"
    "piKeyAppPasswordApplicationArchivedItemArfExternalReportAsnAuthenticationBlobStoreBlocke"
    "dIpBootstrapCacheCalendarCalendarAlarmCalendarSchedulingCertificateClusterNodeClusterRol"
    "eCoordinatorDataRetentionDataStoreDirectoryDkimReportSettingsDkimSignatureDmarcExternalR"
    "eportDmarcInternalReportDmarcReportSettingsDnsResolverDnsServerDomainDsnReportSettingsEm"
    "ailEventTracingLevelFileStorageHttpHttpFormHttpLookupImapInMemoryStoreIndexQueueStatusJm"
    "apLogMailingListMaskedEmailMemoryLookupKeyMemoryLookupKeyValueMetadataMetricMetricsMetri"
    "csStoreMtaConnectionStrategyMtaDeliveryScheduleMtaExtensionsMtaHookMtaInboundSessionMtaI"
    "nboundThrottleMtaMilterMtaOutboundStrategyMtaOutboundThrottleMtaQueueQuotaMtaRouteMtaSta"
    "geAuthMtaStageConnectMtaStageDataMtaStageEhloMtaStageMailMtaStageRcptMtaStsMtaTlsStrateg"
    "yMtaVirtualQueueNetworkListenerOAuthClientOAuthGrantOidcProviderPublicKeyQueuedMessageRe"
    "portSettingsRoleSearchSearchStoreSecuritySenderAuthSharingSieveSystemInterpreterSieveSys"
    "temScriptSieveUserInterpreterSieveUserScriptSpamAiSpamClassifierSpamDnsblServerSpamDnsbl"
    "SettingsSpamFileExtensionSpamPyzorSpamRuleSpamSettingsSpamTagSpamTrainingSampleSpfReport"
    "SettingsStoreLookupSystemSettingsTaskTaskManagerTenantTlsExternalReportTlsInternalReport"
    "TlsReportSettingsTraceTracerTracingStoreWebDavWebHookEncryptionExternalPublicKeySmimeTru"
    "stAnchorSymmetricKey"
    ;
const std::uint16_t k_kind_offset[] = {
    0, 7, 22, 37, 49, 55, 66, 73, 78, 87, 93, 104, 115, 127, 144, 147,
    161, 170, 179, 188, 193, 201, 214, 232, 243, 254, 265, 276, 289, 298, 307, 325,
    338, 357, 376, 395, 406, 415, 421, 438, 443, 443, 460, 471, 475, 483, 493, 497,
    510, 526, 530, 533, 544, 555, 570, 590, 598, 604, 611, 623, 644, 663, 676, 683,
    700, 718, 727, 746, 765, 778, 786, 798, 813, 825, 837, 849, 861, 867, 881, 896,
    911, 922, 932, 944, 953, 966, 980, 984, 990, 1001, 1009, 1019, 1026, 1048, 1065, 1085,
    1100, 1106, 1120, 1135, 1152, 1169, 1178, 1186, 1198, 1205, 1223, 1240, 1251, 1265, 1269, 1280,
    1286, 1303, 1320, 1337, 1342, 1348, 1360, 1366, 1373, 1383, 1400, 1416,
};
const std::uint8_t k_kind_length[] = {
    7, 15, 15, 12, 6, 11, 7, 5, 9, 6, 11, 11, 12, 17, 3, 14, 9, 9, 9, 5, 8, 13, 18, 11,
    11, 11, 11, 13, 9, 9, 18, 13, 19, 19, 19, 11, 9, 6, 17, 5, 0, 17, 11, 4, 8, 10, 4, 13,
    16, 4, 3, 11, 11, 15, 20, 8, 6, 7, 12, 21, 19, 13, 7, 17, 18, 9, 19, 19, 13, 8, 12, 15,
    12, 12, 12, 12, 6, 14, 15, 15, 11, 10, 12, 9, 13, 14, 4, 6, 11, 8, 10, 7, 22, 17, 20, 15,
    6, 14, 15, 17, 17, 9, 8, 12, 7, 18, 17, 11, 14, 4, 11, 6, 17, 17, 17, 5, 6, 12, 6, 7,
    10, 17, 16, 12,
};

const char k_property_text[] =
    "@typeidtextsecretcurrentSecretotpAuthdescriptionlocaletimeZoneencryptionAtRestchallengeT"
    "ypecontactdirectoryeabHmacKeyeabKeyIdaccountKeyaccountUriaccountHashPrefixissuerDomainNa"
    "mescaaIdentitiesrenewBeforememberTenantIdpreferredChainreuseKeydefaultDisplayNamedefault"
    "HrefNamemaxVCardSizemaxAddressBooksmaxContactsvCardVersionmaxAddressBooksPerCardmaxMedia"
    "SizemaxOutputTokenstemperaturereasoningextraParametersnamemodelurlapiKeyhttpHeadersallow"
    "InvalidCertstimeoutmaxConcurrentRequestsrateLimitlogprobskeepAliveprofileconditionemailA"
    "lerteventAlertenablebodyfromAddressfromNamesubjecttoeventMessageaddressreasoncreatedAtex"
    "piresAtpermissionsallowedIpsresourceUrlurlPrefixautoUpdateIntervalunpackDirectoryoauthCl"
    "ientIdtitlestartTimeaccountIdarchivedAtarchivedUntilblobIdstatusfromreceivedAtsizeconten"
    "tsreportfeedbackTypearrivalDateauthenticationResultsincidentsoriginalEnvelopeIdoriginalM"
    "ailFromoriginalRcptToreportedDomainsreportedUrisreportingMtasourceIpsourcePortuserAgentv"
    "ersionauthFailuredeliveryResultdkimAdspDnsdkimCanonicalizedBodydkimCanonicalizedHeaderdk"
    "imDomaindkimIdentitydkimSelectordkimSelectorDnsspfDnsidentityAlignmentmessageheadersinde"
    "xAsnindexAsnNameindexCountryseparatorzoneIpV4zoneIpV6refreshIntervalmaxSizeasnUrlsgeoUrl"
    "shttpAuthdirectoryIddefaultUserRoleIdsdefaultGroupRoleIdsdefaultTenantRoleIdsdefaultAdmi"
    "nRoleIdspasswordHashAlgorithmminPasswordLengthmaxPasswordLengthminPasswordStrengthpasswo"
    "rdDefaultExpirymaxAppPasswordsmaxApiKeystenantIdclientIdclientSecretsasTokentokenFilesto"
    "rageAccountcontainerenvironmentauthmaxRetrieskeyPrefixstoreretentionflushChangesflushInt"
    "ervalmaxAccountSizeminAccountSizedefaultHostnamedefaultDomainrequestTlsCertificategenera"
    "teDkimKeysdataStoreblobStoresearchStoreinMemoryStoretracerdnsServerusernameaccessTokensc"
    "ontactsdnsIpv4dnsIpv6dnsMtaStsdnsMxdnsPtrspamLookupdnsTlsadnsTxteventsschedulingfilesmes"
    "sagesmessagesLargemessagesLargeTtlgroupwareLargegroupwareLargeTtldomainsdomainNamesdomai"
    "nNamesNegativeemailAddressesemailAddressesNegativeaccountsrolestenantsmailingListsdkimSi"
    "gnaturesnegativeTtldirectoryRecipientsdirectoryRecipientsTtlswapmaxAttendeesmaxRecurrenc"
    "eExpansionsmaxICalendarSizemaxCalendarsmaxEventsmaxParticipantIdentitiesmaxEventNotifica"
    "tionsmaxCalendarsPerEventmaxExpandedQueryDurationmaxAvailabilityDurationavailabilityRate"
    "LimitmaxAttachmentsSizeallowExternalRcptsminTriggerIntervaltemplatehttpRsvpEnablehttpRsv"
    "pLinkExpiryhttpRsvpUrlautoAddInvitationsmaxItipSizemaxRecipientsemailTemplatehttpRsvpTem"
    "platecertificateprivateKeysubjectAlternativeNamesnotValidAfternotValidBeforeissueracmePr"
    "oviderIdlistenerIdsnodeIdhostnamelastRenewaltaskslistenerstaskTypeshourminutedayroleIdse"
    "xpungeTrashAfterexpungeSubmissionsAfterexpungeShareNotifyAfterexpungeSchedulingInboxAfte"
    "rexpungeScheduledataCleanupScheduleblobCleanupSchedulemaxChangesHistoryarchiveDeletedIte"
    "msForarchiveDeletedAccountsForholdMtaReportsForholdTracesForholdMetricsFormetricsCollect"
    "ionIntervalerrorTypeerrorMessageerrorCommandresponseHostnameresponseCoderesponseEnhanced"
    "responseMessageauidcanonicalizationexpirepublicKeythirdPartythirdPartyHashdomainIdselect"
    "ornextTransitionAtstageflagsinstanceHashesalgorithmsselectorTemplaterotateAfterretireAft"
    "erdeleteAftersendFrequencydkimSignDomaindomainresulthumanResultdefinitionruapolicyIdenti"
    "fierdeliverAtoverrideTypecommentorgNameemailextraContactInforeportIddateRangeStartdateRa"
    "ngeEnderrorspolicyDomainpolicyVersionpolicyAdkimpolicyAspfpolicyDispositionpolicySubdoma"
    "inDispositionpolicyTestingModepolicyFailureReportingOptionsrecordsextensionsgeneratorpol"
    "icyNppolicyDiscoveryMethodcountevaluatedDispositionevaluatedDkimevaluatedSpfpolicyOverri"
    "deReasonsenvelopeToenvelopeFromheaderFromdkimResultsspfResultsaggregateContactInfoaggreg"
    "ateFromAddressaggregateFromNamemaxAggregateReportSizeaggregateOrgNameaggregateSendFreque"
    "ncyaggregateDkimSignDomainfailureFromAddressfailureFromNamefailureSendFrequencyfailureDk"
    "imSignDomainfailureSubjectscoperemoteIpehloDomainmailFromrcptTospfEhloDomainspfEhloResul"
    "tspfMailFromDomainspfMailFromResultipRevResultipRevPtrdkimPassdkim2Resultdkim2PassarcRes"
    "ultdmarcResultdmarcPassdmarcPolicyelapseddetailsprotocolportdnsServerIdoriginpublishReco"
    "rdsattemptsenableEdnspreserveIntermediatestcpOnErrorserversuseTlsaccessKeyIdsecretKeyreg"
    "ionsessionTokenlinettlpollIntervalpropagationTimeoutpropagationDelaypasswordcontextsubsc"
    "riptionIdresourceGroupconfigNameviewNameskipDeployauthIdsubAuthIdapiKeyIdtokenaccountIde"
    "ntifierkeyhostclientTokenaccessTokenaccountSwitchKeyserviceAccountJsonprojectIdmanagedZo"
    "neprivateZoneimpersonateServiceAccountcredentialswapiVersiondnsViewsharedSecretsandboxap"
    "iUserclientIpcustomerNumbertenancyOciduserOcidfingerprintprivateKeyPemprivateKeyPassword"
    "compartmentOcidapplicationKeyapplicationSecretconsumerKeyovhEndpointserverIdhostedZoneId"
    "privateZoneOnlykeyNametsigAlgorithmteamIdschemefolderIdaliaseslogocertificateManagementd"
    "kimManagementdnsManagementdnsZoneFilecatchAllAddresssubAddressingallowRelayingreportAddr"
    "essUriallowScimProvisioningnumReplicasnumShardsincludeSourcemaxAttachmentSizemaxMessageS"
    "izemaxMailboxDepthmaxMailboxNameLengthencryptOnAppendencryptAtRestcompressionAlgorithmde"
    "faultFoldersmaxMessagesmaxSubmissionsmaxIdentitiesmaxMailboxesmaxMaskedAddressesmaxPubli"
    "cKeysmaxMailboxesPerEmailmaxFlagsPerEmailmaxFlagLengthmaxHeaderSizemaxHeaderCountcreates"
    "ubscribeallowSpamTrainingeventlevelmatchelseifthenmaxFilesmaxFolderspathdepthclusterFile"
    "datacenterIdmachineIdtransactionRetryDelaytransactionRetryLimittransactionTimeoutalphabe"
    "tanumFeaturesl1Ratiol2RatioemailAddressquotasusedDiskQuotaexternalIdrateLimitAuthenticat"
    "edrateLimitAnonymousallowedEndpointsenableHstsusePermissiveCorsresponseHeadersclientIpSo"
    "urceforwardedHopsredirectRootbearerTokendeliverTodefaultFromAddressfieldEmailfieldHoneyP"
    "otdefaultNamefieldNamedefaultSubjectfieldSubjectvalidateDomainnamespaceformatisGzippedma"
    "xEntriesmaxEntrySizeretryindexKeyindexValueskipFirstzoneallowPlainTextAuthmaxAuthFailure"
    "smaxConcurrentConnectionsmaxRequestSizeanonymousTimeoutauthenticatedTimeoutidleTimeoutma"
    "xMessagesPerCommandminUidBatchSizemaxUidBatchesmaxMessagesPerSaveindexpartitionqueuedUpd"
    "atesqueuedDeletionsnextRetryparseLimitEventparseLimitContactparseLimitEmailmaxChangesRes"
    "ultsmaxGetResultsmaxQueryResultsmaxMethodCallsmaxSetObjectsmaxSnippetResultsmaxConcurren"
    "tUploadsmaxUploadSizemaxUploadCountuploadQuotauploadTtleventSourceThrottlepushAttemptWai"
    "tmaxPushAttemptspushRetryWaitpushThrottlepushRequestTimeoutpushVerifyTimeoutpushShardsTo"
    "talwebsocketHeartbeatwebsocketThrottlewebsocketTimeoutmaxSubscriptionswebPushKeywebPushC"
    "ontactmaxPushSizehostsgroupIdmessageTimeoutsessionTimeouturlFailoverbaseDnbindDnbindSecr"
    "etbindAuthenticationfilterLoginfilterRecipientfilterMemberOfattrClassattrDescriptionattr"
    "EmailattrEmailAliasattrMemberOfattrSecretattrSecretChangedgroupClasspoolMaxConnectionspo"
    "olTimeoutCreatepoolTimeoutRecyclepoolTimeoutWaittimestamppriorityrecipientsforDomaincrea"
    "tedByemailPrefixemailDomainmaxPollsfailOnTimeoutisGlobPatternvaluedataTypesvendorNamespa"
    "cesprivateMetadatamaxDepthmaxPrivateSizemaxQueryScanimapServerCommentimapServerAdminmetr"
    "icsumopenTelemetryprometheusmetricsmetricsPolicyintervalauthSecretauthUsernameehloHostna"
    "melocalIplocalIpsconnectTimeoutdataTimeoutehloTimeoutgreetingTimeoutmailFromTimeoutrcptT"
    "oTimeoutmaxAttemptsexpirynotifyqueueIddurationintervalschunkingdeliverBydsnexpnfutureRel"
    "easemtPrioritynoSolicitingpipeliningrequireTlsvrfymaxResponseSizetempFailOnErrorstagesma"
    "xDurationtransferLimitrateprotocolVersioncommandTimeoutflagsActionflagsProtocolconnectio"
    "nroutescheduletlsipLookupStrategymaxMultihomedmaxMxHostsimplicitTlsmaxFailureswaitOnFail"
    "saslMechanismsmustMatchSenderrequiresmtpGreetingscriptaddAuthResultsHeaderaddDateHeadera"
    "ddDeliveredToHeaderaddMessageIdHeaderaddReceivedHeaderaddReceivedSpfHeaderaddReturnPathH"
    "eadermaxReceivedHeadersenableSpamFilterrejectNonFqdnisSenderAllowedrewritemaxAgemodemxHo"
    "stsdanemtaStsstartTlsmtaStsTimeouttlsTimeoutthreadsPerNodedatabasemaxAllowedPacketpoolMi"
    "nConnectionsreadReplicasmaxReconnectsrequestTimeoutpingIntervalclientCapacityreadBufferC"
    "apacitysubscriptionCapacitynoEchobindoverrideProxyTrustedNetworkssocketBacklogsocketNoDe"
    "laysocketReceiveBufferSizesocketReuseAddresssocketReusePortsocketSendBufferSizesocketTos"
    "V4socketTtltlsDisableCipherSuitestlsDisableProtocolstlsIgnoreClientOrdermaxConnectionsre"
    "directUrispostLogoutRedirectUrisfirstPartyscopesgrantTypesclientNameclientKindlastUsedAt"
    "generationpendingissuerUrlclaimUsernameusernameDomainclaimNameclaimGroupsacceptedAudienc"
    "esopaqueTokenValidationintrospectionClientIdintrospectionClientSecretintrospectionAuthMe"
    "thodunscopedTokensskipAudienceValidationallowIdTokenClaimslenientIssuerMatchauthCodeExpi"
    "ryrefreshTokenExpiryaccessTokenExpiryuserCodeExpiryidTokenExpiryencryptionKeysignatureAl"
    "gorithmsignatureKeyclientMetadataDocumentsotpCodeotpUrlcredentialIdenabledPermissionsdis"
    "abledPermissionsoptionspoolRecyclingMethodexpiresAttemptsnextNotifyreturnPathreceivedFro"
    "mIpreceivedViaPortenvIdretryCountretryDuenotifyCountnotifyDueexpiresqueueNameorcptperiod"
    "urlsmaxRetryWaitminRetryWaitreadFromReplicasserviceNamesentinelUsernamesentinelSecretchu"
    "nkSizewarningsinboundReportAddressesinboundReportForwardingoutboundReportDomainoutboundR"
    "eportSubmittermaxInboundReportSizeblobSizebufferSizepoolWorkerscacheSizebucketverifyAfte"
    "rWriteindexBatchSizedefaultLanguagesupportedLanguagesindexCalendarindexCalendarFieldsind"
    "exContactsindexContactFieldsindexEmailindexEmailFieldsindexTelemetrymaxConcurrentIndexTa"
    "sksindexFilesmaxExtractDocumentSizemaxExtractTextSizemaxExtractDecompressedSizemaxExtrac"
    "tPartSizemaxExtractPartsmaxExtractArchiveEntriesmaxExtractPdfObjectsmaxExtractRtfDepthva"
    "riableNamefilePathabuseBanRateabuseBanPeriodauthBanRateauthBanPeriodloiterBanRateloiterB"
    "anPeriodscanBanPathsscanBanRatescanBanPerioddkimStrictdkimVerifyspfEhloVerifyspfFromVeri"
    "fyarcVerifydmarcVerifyreverseIpVerifycleartextstoresallowDirectoryQueriesmaxSharesdefaul"
    "tFromNamemessageIdHostnamenoCapabilityCheckdefaultReturnPathmaxCpuCyclesmaxNestedInclude"
    "smaxOutMessagesmaxRedirectsmaxVarSizeisActivedefaultExpiryDuplicatedefaultExpiryVacation"
    "disableCapabilitiesallowedNotifyUrisprotectedHeadersdefaultSubjectPrefixmaxIncludesmaxLo"
    "calVarsmaxMatchVarsmaxScriptNameLengthmaxNestedBlocksmaxNestedForEverymaxNestedTestsmaxS"
    "criptSizemaxStringLengthmaxVarNameLengthmaxScriptsincludesminProbabilitysampleRatetiersi"
    "nstructionscategoriessignalsbucketHighbucketMediumuncertainBelowverbalHighverbalMediumve"
    "rbalLowexplanationaddHeadermaxInputCharsmaxLinksmaxAttachmentstrimQuotesincludeAuthinclu"
    "deLinksincludeAttachmentsdeadlinebreakerThresholdbreakerCooldownlearnwebSearchquestionmo"
    "delIdescalateBelowescalateOnlearnHamFromCardlearnSpamFromRblHitslearnSpamFromTrapsholdSa"
    "mplesForminHamSamplesminSpamSamplesreservoirCapacitytrainIntervallearnHamFromReplyindica"
    "torParametersparametersfeatureL2NormalizefeatureLogScaleauthenticatedAsisTlsmailFromPara"
    "metersscoretagsaiGateaiFactsaiVerdictdispositiontagdomainLimitemailLimitipLimiturlLimite"
    "xtensionisArchiveisBadisNzcontentTypesblockCountratioallowCounttrustContactsgreylistFors"
    "coreDiscardscoreRejectscoreSpamtrustRepliesspamFilterRulesUrlmaxBodyTextmaxAttachmentTex"
    "tmaxMessageTextmaxRedirectUrlsredirectTimeoutredirectCacheTtlisSpamdeleteAfterUsecolumnE"
    "mailcolumnSecretcolumnClasscolumnDescriptionqueryLoginqueryRecipientqueryMemberOfqueryEm"
    "ailAliasescustomRuledefaultDomainIddefaultCertificateIdmaxBufferedMemoryproxyTrustedNetw"
    "orksmailExchangersservicesproviderInfoincludeSecretsmaintenanceTypeduealarmIdeventIdeven"
    "tStarteventEndeventStartTzeventEndTztargetAccountIdrecurrenceIddocumentIdisFromOrganizer"
    "iCalendarDatasummaryaccountNameaccountDomainIdaccountTypememberGroupIdsupdateRecordsonSu"
    "ccessRenewCertificatestrategyalertAfterthreadNamemessageIdswindowEndarchivedItemTypefact"
    "orinitialDelaymaxDelayjitterdelayobjectTypefailedAtfailedAttemptNumberfailureReasonattem"
    "ptNumberfirstFailedAtshardIndexresultTypesendingMtaIpreceivingMxHostnamereceivingMxHelor"
    "eceivingIpfailedSessionCountadditionalInformationfailureReasonCodepolicyIdentifiersmailR"
    "uahttpRuaorganizationNamecontactInfopoliciespolicyTypepolicyStringstotalSuccessfulSessio"
    "nstotalFailedSessionsfailureDetailsmaxReportSizekeyValueslossyeventsPolicyprefixrotatean"
    "simultilineenableLogExporterenableSpanExporterthrottlebufferedenableAssistedDiscoverymax"
    "LockTimeoutmaxLocksmaxLivePropertySizemaxResultsdiscardAfterconfigclientHashserviceNames"
    "paceresourceAttributesoauthScopesexternalPublicKeysatRestEnablegatewayEnablegatewayOutbo"
    "undgatewayMinTrustgatewayMethodsgatewayHeaderProtectiongatewayEncryptSignedharvestKeyshk"
    "pServersdiscoveryProxysourceTimeoutkeyRefreshIntervalnegativeCacheTtluseBundledRootsmaxC"
    "rlSizeheaderProtectionpinnedauthenticatedEncryptionsourcetrustkindkeyTypecapabilitiessmi"
    "meCipherssmimeOaepsmimeSignedAtfirstSeenlastSeenlastCheckednextCheckAtnextKeynextKeyType"
    "nextFingerprintnextCapabilitiesnextExpiresAtblockedFingerprintsmethodstrictKeyWrapEncodi"
    "ngfingerprintstrustedProviderblobEncryptionKeyciphercompressionencryptionkeyId"
    ;
const std::uint16_t k_property_offset[] = {
    0, 5, 7, 11, 17, 30, 37, 48, 54, 62, 78, 91, 98, 107, 117, 125,
    135, 145, 162, 179, 192, 203, 217, 231, 239, 257, 272, 284, 299, 310, 322, 344,
    356, 371, 382, 391, 406, 410, 415, 418, 424, 435, 452, 459, 480, 489, 497, 506,
    513, 522, 532, 542, 548, 552, 563, 571, 578, 580, 592, 599, 605, 614, 623, 634,
    644, 655, 664, 682, 697, 710, 715, 724, 733, 743, 756, 762, 768, 772, 782, 786,
    794, 800, 812, 823, 844, 853, 871, 887, 901, 916, 928, 940, 948, 958, 967, 974,
    985, 999, 1010, 1031, 1054, 1064, 1076, 1088, 1103, 1109, 1126, 1133, 1140, 1148, 1160, 1172,
    1181, 1189, 1197, 1212, 1219, 1226, 1233, 1241, 1252, 1270, 1289, 1309, 1328, 1349, 1366, 1383,
    1402, 1423, 1438, 1448, 1456, 1464, 1476, 1484, 1493, 1507, 1516, 1527, 1531, 1541, 1550, 1555,
    1564, 1576, 1589, 1603, 1617, 1632, 1645, 1666, 1682, 1691, 1700, 1711, 1724, 1730, 1739, 1747,
    1759, 1767, 1774, 1781, 1790, 1795, 1801, 1811, 1818, 1824, 1830, 1840, 1845, 1853, 1866, 1882,
    1896, 1913, 1920, 1931, 1950, 1964, 1986, 1994, 1999, 2006, 2018, 2032, 2043, 2062, 2084, 2088,
    2100, 2123, 2139, 2151, 2160, 2184, 2205, 2225, 2249, 2272, 2293, 2311, 2329, 2347, 2355, 2369,
    2387, 2398, 2416, 2427, 2440, 2453, 2469, 2480, 2490, 2513, 2526, 2540, 2546, 2560, 2571, 2577,
    2585, 2596, 2601, 2610, 2619, 2623, 2629, 2632, 2639, 2656, 2679, 2702, 2729, 2744, 2763, 2782,
    2799, 2821, 2846, 2863, 2876, 2890, 2915, 2924, 2936, 2948, 2964, 2976, 2992, 3007, 3011, 3027,
    3033, 3042, 3052, 3066, 3074, 3082, 3098, 3103, 3108, 3122, 3132, 3148, 3159, 3170, 3181, 3194,
    3208, 3214, 3220, 3231, 3241, 3244, 3260, 3269, 3281, 3288, 3295, 3300, 3316, 3324, 3338, 3350,
    3356, 3368, 3381, 3392, 3402, 3419, 3445, 3462, 3491, 3498, 3508, 3517, 3525, 3546, 3551, 3571,
    3584, 3596, 3617, 3627, 3639, 3649, 3660, 3670, 3690, 3710, 3727, 3749, 3765, 3787, 3810, 3828,
    3843, 3863, 3884, 3898, 3903, 3911, 3921, 3929, 3935, 3948, 3961, 3978, 3995, 4006, 4014, 4022,
    4033, 4042, 4051, 4062, 4071, 4082, 4089, 4096, 4104, 4108, 4119, 4125, 4139, 4147, 4157, 4178,
    4188, 4195, 4201, 4212, 4221, 4227, 4239, 4243, 4246, 4258, 4276, 4292, 4300, 4307, 4321, 4334,
    4344, 4352, 4362, 4368, 4377, 4385, 4390, 4407, 4410, 4414, 4425, 4436, 4452, 4470, 4479, 4490,
    4501, 4526, 4537, 4548, 4555, 4567, 4574, 4581, 4589, 4603, 4614, 4622, 4633, 4646, 4664, 4679,
    4693, 4710, 4721, 4732, 4740, 4752, 4767, 4774, 4787, 4793, 4799, 4807, 4814, 4818, 4839, 4853,
    4866, 4877, 4892, 4905, 4918, 4934, 4955, 4966, 4975, 4988, 5005, 5019, 5034, 5054, 5069, 5082,
    5102, 5116, 5127, 5141, 5154, 5166, 5184, 5197, 5217, 5233, 5246, 5259, 5273, 5279, 5288, 5305,
    5305, 5310, 5315, 5320, 5324, 5326, 5330, 5338, 5348, 5352, 5357, 5368, 5380, 5389, 5410, 5431,
    5449, 5454, 5458, 5469, 5476, 5483, 5495, 5501, 5514, 5524, 5546, 5564, 5580, 5590, 5607, 5622,
    5636, 5649, 5661, 5672, 5681, 5699, 5709, 5722, 5733, 5742, 5756, 5768, 5782, 5791, 5797, 5806,
    5816, 5828, 5833, 5841, 5851, 5860, 5864, 5882, 5897, 5921, 5935, 5951, 5971, 5982, 6003, 6018,
    6031, 6049, 6054, 6063, 6076, 6091, 6100, 6115, 6132, 6147, 6164, 6177, 6192, 6206, 6219, 6236,
    6256, 6269, 6283, 6294, 6303, 6322, 6337, 6352, 6365, 6377, 6395, 6412, 6427, 6445, 6462, 6478,
    6494, 6504, 6518, 6529, 6534, 6541, 6555, 6569, 6580, 6586, 6592, 6602, 6620, 6631, 6646, 6660,
    6669, 6684, 6693, 6707, 6719, 6729, 6746, 6756, 6774, 6791, 6809, 6824, 6833, 6841, 6851, 6860,
    6869, 6880, 6891, 6899, 6912, 6925, 6930, 6939, 6955, 6970, 6978, 6992, 7004, 7021, 7036, 7042,
    7045, 7058, 7068, 7075, 7088, 7096, 7106, 7118, 7130, 7137, 7145, 7159, 7170, 7181, 7196, 7211,
    7224, 7235, 7241, 7247, 7254, 7262, 7271, 7279, 7288, 7291, 7295, 7308, 7318, 7330, 7340, 7350,
    7354, 7369, 7384, 7390, 7401, 7414, 7418, 7433, 7447, 7458, 7471, 7481, 7486, 7494, 7497, 7513,
    7526, 7536, 7547, 7558, 7568, 7582, 7597, 7604, 7616, 7622, 7642, 7655, 7675, 7693, 7710, 7730,
    7749, 7767, 7783, 7796, 7811, 7818, 7824, 7828, 7835, 7839, 7845, 7853, 7866, 7876, 7890, 7898,
    7914, 7932, 7944, 7957, 7971, 7983, 7997, 8015, 8035, 8041, 8045, 8073, 8086, 8099, 8122, 8140,
    8155, 8175, 8186, 8195, 8217, 8236, 8256, 8270, 8282, 8304, 8314, 8320, 8330, 8340, 8350, 8360,
    8370, 8377, 8386, 8399, 8413, 8422, 8433, 8450, 8471, 8492, 8517, 8540, 8554, 8576, 8594, 8612,
    8626, 8644, 8661, 8675, 8688, 8701, 8719, 8731, 8754, 8761, 8767, 8779, 8797, 8816, 8823, 8842,
    8857, 8867, 8877, 8891, 8906, 8911, 8921, 8929, 8940, 8949, 8956, 8965, 8970, 8976, 8980, 8992,
    9004, 9020, 9031, 9047, 9061, 9070, 9078, 9100, 9123, 9143, 9166, 9186, 9194, 9204, 9215, 9224,
    9230, 9246, 9260, 9275, 9293, 9306, 9325, 9338, 9356, 9366, 9382, 9396, 9419, 9429, 9451, 9469,
    9495, 9513, 9528, 9552, 9572, 9590, 9602, 9610, 9622, 9636, 9647, 9660, 9673, 9688, 9700, 9711,
    9724, 9734, 9744, 9757, 9770, 9779, 9790, 9805, 9814, 9820, 9841, 9850, 9865, 9882, 9899, 9916,
    9928, 9945, 9959, 9971, 9981, 9989, 10011, 10032, 10051, 10068, 10084, 10104, 10115, 10127, 10139, 10158,
    10173, 10190, 10204, 10217, 10232, 10248, 10258, 10266, 10280, 10290, 10295, 10307, 10317, 10324, 10334, 10346,
    10360, 10370, 10382, 10391, 10402, 10411, 10424, 10432, 10446, 10456, 10467, 10479, 10497, 10505, 10521, 10536,
    10541, 10550, 10558, 10565, 10578, 10588, 10604, 10624, 10642, 10656, 10669, 10683, 10700, 10713, 10730, 10749,
    10759, 10777, 10792, 10807, 10812, 10830, 10835, 10839, 10845, 10852, 10861, 10872, 10875, 10886, 10896, 10903,
    10911, 10920, 10929, 10934, 10938, 10950, 10960, 10965, 10975, 10988, 10999, 11011, 11022, 11031, 11043, 11061,
    11072, 11089, 11103, 11118, 11133, 11149, 11155, 11169, 11180, 11192, 11203, 11220, 11230, 11244, 11257, 11274,
    11284, 11299, 11319, 11336, 11356, 11370, 11378, 11390, 11404, 11419, 11422, 11429, 11436, 11446, 11454, 11466,
    11476, 11491, 11503, 11513, 11528, 11541, 11548, 11559, 11574, 11585, 11599, 11612, 11637, 11645, 11655, 11665,
    11675, 11684, 11700, 11706, 11718, 11726, 11732, 11737, 11747, 11755, 11774, 11787, 11800, 11813, 11823, 11833,
    11845, 11864, 11879, 11890, 11908, 11929, 11946, 11963, 11970, 11977, 11993, 12004, 12012, 12022, 12035, 12058,
    12077, 12091, 12104, 12113, 12118, 12130, 12136, 12142, 12146, 12155, 12172, 12190, 12198, 12206, 12229, 12243,
    12251, 12270, 12280, 12292, 12298, 12308, 12324, 12342, 12353, 12371, 12383, 12396, 12411, 12426, 12440, 12463,
    12483, 12494, 12504, 12518, 12531, 12549, 12565, 12580, 12590, 12606, 12612, 12635, 12641, 12646, 12650, 12657,
    12669, 12681, 12690, 12703, 12712, 12720, 12731, 12742, 12749, 12760, 12775, 12791, 12804, 12823, 12829, 12850,
    12862, 12877, 12894, 12900, 12911, 12921,
};
const std::uint8_t k_property_length[] = {
    5, 2, 4, 6, 13, 7, 11, 6, 8, 16, 13, 7, 9, 10, 8, 10, 10, 17, 17, 13, 11, 14, 14, 8,
    18, 15, 12, 15, 11, 12, 22, 12, 15, 11, 9, 15, 4, 5, 3, 6, 11, 17, 7, 21, 9, 8, 9, 7,
    9, 10, 10, 6, 4, 11, 8, 7, 2, 12, 7, 6, 9, 9, 11, 10, 11, 9, 18, 15, 13, 5, 9, 9,
    10, 13, 6, 6, 4, 10, 4, 8, 6, 12, 11, 21, 9, 18, 16, 14, 15, 12, 12, 8, 10, 9, 7, 11,
    14, 11, 21, 23, 10, 12, 12, 15, 6, 17, 7, 7, 8, 12, 12, 9, 8, 8, 15, 7, 7, 7, 8, 11,
    18, 19, 20, 19, 21, 17, 17, 19, 21, 15, 10, 8, 8, 12, 8, 9, 14, 9, 11, 4, 10, 9, 5, 9,
    12, 13, 14, 14, 15, 13, 21, 16, 9, 9, 11, 13, 6, 9, 8, 12, 8, 7, 7, 9, 5, 6, 10, 7,
    6, 6, 10, 5, 8, 13, 16, 14, 17, 7, 11, 19, 14, 22, 8, 5, 7, 12, 14, 11, 19, 22, 4, 12,
    23, 16, 12, 9, 24, 21, 20, 24, 23, 21, 18, 18, 18, 8, 14, 18, 11, 18, 11, 13, 13, 16, 11, 10,
    23, 13, 14, 6, 14, 11, 6, 8, 11, 5, 9, 9, 4, 6, 3, 7, 17, 23, 23, 27, 15, 19, 19, 17,
    22, 25, 17, 13, 14, 25, 9, 12, 12, 16, 12, 16, 15, 4, 16, 6, 9, 10, 14, 8, 8, 16, 5, 5,
    14, 10, 16, 11, 11, 11, 13, 14, 6, 6, 11, 10, 3, 16, 9, 12, 7, 7, 5, 16, 8, 14, 12, 6,
    12, 13, 11, 10, 17, 26, 17, 29, 7, 10, 9, 8, 21, 5, 20, 13, 12, 21, 10, 12, 10, 11, 10, 20,
    20, 17, 22, 16, 22, 23, 18, 15, 20, 21, 14, 5, 8, 10, 8, 6, 13, 13, 17, 17, 11, 8, 8, 11,
    9, 9, 11, 9, 11, 7, 7, 8, 4, 11, 6, 14, 8, 10, 21, 10, 7, 6, 11, 9, 6, 12, 4, 3,
    12, 18, 16, 8, 7, 14, 13, 10, 8, 10, 6, 9, 8, 5, 17, 3, 4, 11, 11, 16, 18, 9, 11, 11,
    25, 11, 11, 7, 12, 7, 7, 8, 14, 11, 8, 11, 13, 18, 15, 14, 17, 11, 11, 8, 12, 15, 7, 13,
    6, 6, 8, 7, 4, 21, 14, 13, 11, 15, 13, 13, 16, 21, 11, 9, 13, 17, 14, 15, 20, 15, 13, 20,
    14, 11, 14, 13, 12, 18, 13, 20, 16, 13, 13, 14, 6, 9, 17, 0, 5, 5, 5, 4, 2, 4, 8, 10,
    4, 5, 11, 12, 9, 21, 21, 18, 5, 4, 11, 7, 7, 12, 6, 13, 10, 22, 18, 16, 10, 17, 15, 14,
    13, 12, 11, 9, 18, 10, 13, 11, 9, 14, 12, 14, 9, 6, 9, 10, 12, 5, 8, 10, 9, 4, 18, 15,
    24, 14, 16, 20, 11, 21, 15, 13, 18, 5, 9, 13, 15, 9, 15, 17, 15, 17, 13, 15, 14, 13, 17, 20,
    13, 14, 11, 9, 19, 15, 15, 13, 12, 18, 17, 15, 18, 17, 16, 16, 10, 14, 11, 5, 7, 14, 14, 11,
    6, 6, 10, 18, 11, 15, 14, 9, 15, 9, 14, 12, 10, 17, 10, 18, 17, 18, 15, 9, 8, 10, 9, 9,
    11, 11, 8, 13, 13, 5, 9, 16, 15, 8, 14, 12, 17, 15, 6, 3, 13, 10, 7, 13, 8, 10, 12, 12,
    7, 8, 14, 11, 11, 15, 15, 13, 11, 6, 6, 7, 8, 9, 8, 9, 3, 4, 13, 10, 12, 10, 10, 4,
    15, 15, 6, 11, 13, 4, 15, 14, 11, 13, 10, 5, 8, 3, 16, 13, 10, 11, 11, 10, 14, 15, 7, 12,
    6, 20, 13, 20, 18, 17, 20, 19, 18, 16, 13, 15, 7, 6, 4, 7, 4, 6, 8, 13, 10, 14, 8, 16,
    18, 12, 13, 14, 12, 14, 18, 20, 6, 4, 28, 13, 13, 23, 18, 15, 20, 11, 9, 22, 19, 20, 14, 12,
    22, 10, 6, 10, 10, 10, 10, 10, 7, 9, 13, 14, 9, 11, 17, 21, 21, 25, 23, 14, 22, 18, 18, 14,
    18, 17, 14, 13, 13, 18, 12, 23, 7, 6, 12, 18, 19, 7, 19, 15, 10, 10, 14, 15, 5, 10, 8, 11,
    9, 7, 9, 5, 6, 4, 12, 12, 16, 11, 16, 14, 9, 8, 22, 23, 20, 23, 20, 8, 10, 11, 9, 6,
    16, 14, 15, 18, 13, 19, 13, 18, 10, 16, 14, 23, 10, 22, 18, 26, 18, 15, 24, 20, 18, 12, 8, 12,
    14, 11, 13, 13, 15, 12, 11, 13, 10, 10, 13, 13, 9, 11, 15, 9, 6, 21, 9, 15, 17, 17, 17, 12,
    17, 14, 12, 10, 8, 22, 21, 19, 17, 16, 20, 11, 12, 12, 19, 15, 17, 14, 13, 15, 16, 10, 8, 14,
    10, 5, 12, 10, 7, 10, 12, 14, 10, 12, 9, 11, 9, 13, 8, 14, 10, 11, 12, 18, 8, 16, 15, 5,
    9, 8, 7, 13, 10, 16, 20, 18, 14, 13, 14, 17, 13, 17, 19, 10, 18, 15, 15, 5, 18, 5, 4, 6,
    7, 9, 11, 3, 11, 10, 7, 8, 9, 9, 5, 4, 12, 10, 5, 10, 13, 11, 12, 11, 9, 12, 18, 11,
    17, 14, 15, 15, 16, 6, 14, 11, 12, 11, 17, 10, 14, 13, 17, 10, 15, 20, 17, 20, 14, 8, 12, 14,
    15, 3, 7, 7, 10, 8, 12, 10, 15, 12, 10, 15, 13, 7, 11, 15, 11, 14, 13, 25, 8, 10, 10, 10,
    9, 16, 6, 12, 8, 6, 5, 10, 8, 19, 13, 13, 13, 10, 10, 12, 19, 15, 11, 18, 21, 17, 17, 7,
    7, 16, 11, 8, 10, 13, 23, 19, 14, 13, 9, 5, 12, 6, 6, 4, 9, 17, 18, 8, 8, 23, 14, 8,
    19, 10, 12, 6, 10, 16, 18, 11, 18, 12, 13, 15, 15, 14, 23, 20, 11, 10, 14, 13, 18, 16, 15, 10,
    16, 6, 23, 6, 5, 4, 7, 12, 12, 9, 13, 9, 8, 11, 11, 7, 11, 15, 16, 13, 19, 6, 21, 12,
    15, 17, 6, 11, 10, 5,
};

const std::uint16_t k_kind_flags[] = {
    0x000A, 0x0011, 0x0011, 0x0008, 0x03B0, 0x0001, 0x0000, 0x0000, 0x0000, 0x0010,
    0x0010, 0x0000, 0x0044, 0x00C8, 0x0001, 0x0001, 0x0001, 0x0000, 0x0011, 0x0001,
    0x0001, 0x0001, 0x0001, 0x0000, 0x01D0, 0x0000, 0x0001, 0x0001, 0x0011, 0x0008,
    0x0001, 0x0008, 0x00C8, 0x0040, 0x0001, 0x0001, 0x0008, 0x000A, 0x0001, 0x0001,
    0x0000, 0x0000, 0x0001, 0x0001, 0x0001, 0x0000, 0x0001, 0x0001, 0x0150, 0x0001,
    0x01D0, 0x000A, 0x0004, 0x0000, 0x0000, 0x0001, 0x01C0, 0x0001, 0x0001, 0x0000,
    0x0000, 0x0001, 0x0000, 0x0001, 0x0000, 0x0000, 0x0001, 0x0000, 0x0000, 0x0000,
    0x0001, 0x0001, 0x0001, 0x0001, 0x0001, 0x0001, 0x0001, 0x0000, 0x0000, 0x0000,
    0x000A, 0x00C6, 0x0001, 0x0004, 0x0050, 0x0001, 0x000A, 0x0001, 0x0001, 0x0001,
    0x0001, 0x0001, 0x0001, 0x0000, 0x0001, 0x0000, 0x0001, 0x0001, 0x0000, 0x0001,
    0x0000, 0x0001, 0x0000, 0x0001, 0x0000, 0x0084, 0x0001, 0x0000, 0x0001, 0x0000,
    0x0001, 0x0002, 0x00C8, 0x0040, 0x0001, 0x01C0, 0x0000, 0x0001, 0x0001, 0x0000,
    0x0001, 0x0000, 0x0000, 0x0002,
};
const std::uint16_t kKindCount = 124;
const std::uint16_t kPropertyCount = 1062;

}  // namespace v1::registry::tables
